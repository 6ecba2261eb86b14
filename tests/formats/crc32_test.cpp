// The CRC-32 accumulator: the standard check value, empty input, piecewise sums and
// agreement with zlib at every alignment and tail length of the multi-byte steps.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "formats/crc32.h"

using namespace zarvoni;

namespace {

std::uint32_t accumulated(const std::vector<std::string_view>& pieces) {
    Crc32 crc;
    for (auto p : pieces) crc.update(p);
    return crc.value();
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
    Crc32 crc;
    crc.update("abc");
    const Crc32 before = crc;
    crc.update("");
    EXPECT_EQ(crc, before);
}

TEST(Crc32, ReadingTheValueLeavesTheRunningSum) {
    Crc32 crc;
    crc.update("1234");
    const std::uint32_t first = crc.value();
    EXPECT_EQ(crc.value(), first);
    crc.update("56789");
    EXPECT_EQ(crc.value(), 0xCBF43926u);
}

TEST(Crc32, SumsInProgressAreIndependent) {
    Crc32 a, b;
    a.update("1234");
    b.update("abc");
    a.update("56789");
    EXPECT_EQ(a.value(), 0xCBF43926u);
    EXPECT_EQ(b.value(), crc32Of("abc"));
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
            std::size_t n = std::min<std::size_t>(rng() % 40, all.size() - at);  // empty pieces too
            pieces.push_back(all.substr(at, n));
            at += n;
        }
        ASSERT_EQ(accumulated(pieces), whole) << "trial " << trial;
    }
}

// Lengths around every step size of both ways of summing (16-byte slices, four lanes from
// 1 KiB, 64-byte carry-less blocks) and at every alignment.
TEST(Crc32, BothWaysAgreeWithZlibAtEveryAlignmentAndLength) {
    const std::string text = noise(9000, 3);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (std::size_t n : {1023u, 1024u, 1025u, 1040u, 4095u, 4096u, 4097u, 4163u, 8191u, 8960u}) lengths.push_back(n);
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t n : lengths) {
            const char* p = text.data() + offset;
            const auto expected =
                static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n)));
            ASSERT_EQ(crc32OfBytes(p, n), expected) << "offset " << offset << " length " << n;
            ASSERT_EQ(crcDetail::sumByTables(p, n), expected) << "offset " << offset << " length " << n;
            ASSERT_EQ(crcDetail::sumByCarrylessMultiplication(p, n), expected)
                << "offset " << offset << " length " << n;
        }
    }
}

TEST(Crc32, LargePiecesContinueEachOther) {
    const std::string text = noise(100'000, 5);
    const auto expected = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    for (std::size_t cut : {1u, 63u, 64u, 1000u, 30'000u, 99'999u}) {
        Crc32 crc;
        crc.update(std::string_view(text).substr(0, cut));
        crc.update(std::string_view(text).substr(cut));
        EXPECT_EQ(crc.value(), expected) << "cut at " << cut;
    }
}

TEST(Crc32, PureFormContinuesAnEarlierSum) {
    EXPECT_EQ(crc32Of("56789", crc32Of("1234")), 0xCBF43926u);
    EXPECT_EQ(crc32Of("", 0x12345678u), 0x12345678u);
}
