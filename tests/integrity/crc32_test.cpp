// The CRC-32 accumulator: the standard check value, empty input, piecewise sums and
// agreement with zlib at every alignment and tail length of the multi-byte steps.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "integrity/crc32.h"

using namespace zarvoni;

namespace {

// The accumulator keeps one running value shared by its callers, so crcInit must come first:
// without it the sum would carry on from the previous call. An empty list of pieces runs no update
// and gives the sum of nothing.
std::uint32_t accumulated(const std::vector<std::string_view>& pieces) {
    crcInit();
    for (auto p : pieces) crcUpdate(p);
    return crcFinal();
}

std::string noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

}  // namespace

TEST(Crc32, CheckValueOfTheDigits) { EXPECT_EQ(accumulated({"123456789"}), 0xCBF43926u); }

TEST(Crc32, EmptyTextSumsToZeroAndChangesNothing) {
    EXPECT_EQ(accumulated({}), 0u);
    EXPECT_EQ(accumulated({""}), 0u);
    crcInit();
    crcUpdate("abc");
    // Compares the running value itself, not crcFinal's result, since the next update starts from
    // it.
    const std::uint32_t before = crcValue;
    crcUpdate("");
    EXPECT_EQ(crcValue, before);
}

TEST(Crc32, FinalLeavesTheRunningValue) {
    crcInit();
    crcUpdate("1234");
    const std::uint32_t first = crcFinal();
    EXPECT_EQ(crcFinal(), first);
    crcUpdate("56789");
    EXPECT_EQ(crcFinal(), 0xCBF43926u);
}

TEST(Crc32, AnySplitGivesTheSumOfTheWhole) {
    const std::string text = noise(1000, 7);
    const std::string_view all(text);
    const std::uint32_t whole = accumulated({all});
    std::mt19937 rng(11);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<std::string_view> pieces;
        std::size_t at = 0;
        while (at < all.size()) {
            // Pieces run from 0 to 39 bytes, cut to what is left, so the last one ends exactly at
            // the end of the text. An empty piece leaves the position where it was and the loop
            // draws again.
            std::size_t n = std::min<std::size_t>(rng() % 40, all.size() - at);  // empty pieces too
            pieces.push_back(all.substr(at, n));
            at += n;
        }
        ASSERT_EQ(accumulated(pieces), whole) << "trial " << trial;
    }
}

TEST(Crc32, AgreesWithZlibAtEveryAlignmentAndLength) {
    const std::string text = noise(300, 3);
    // The start moves through 16 neighbouring addresses, and for each the length grows from 0 to
    // the end of the text: up to 300 at offset 0, up to 285 at offset 15.
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t n = 0; n + offset <= text.size(); ++n) {
            const auto* p = reinterpret_cast<const Bytef*>(text.data() + offset);
            const auto expected = static_cast<std::uint32_t>(crc32(0, p, static_cast<uInt>(n)));
            ASSERT_EQ(crc32OfBytes(text.data() + offset, n), expected) << "offset " << offset << " length " << n;
        }
    }
}

TEST(Crc32, PureFormContinuesAnEarlierSum) {
    EXPECT_EQ(crc32Of("56789", crc32Of("1234")), 0xCBF43926u);
    EXPECT_EQ(crc32Of("", 0x12345678u), 0x12345678u);
}
