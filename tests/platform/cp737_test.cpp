#include <gtest/gtest.h>

#include "platform/cp737.h"
#include "platform/pc.h"

using namespace zarvoni;
using namespace zarvoni::literals;

TEST(Cp737, LiteralsEncodeGreekAndBoxDrawingAtCompileTime) {
    constexpr std::string_view s = "Ιο┌═"_cp;
    static_assert(s.size() == 4);
    EXPECT_EQ(static_cast<unsigned char>(s[0]), 136);  // capital Iota
    EXPECT_EQ(static_cast<unsigned char>(s[1]), 0xA6);
    EXPECT_EQ(static_cast<unsigned char>(s[2]), 0xDA);
    EXPECT_EQ(static_cast<unsigned char>(s[3]), 0xCD);
}

TEST(Cp737, EveryByteRoundTripsThroughUnicode) {
    for (int b = 0x20; b < 256; ++b) {
        auto back = cp737FromUnicode(cp737ToUnicode[static_cast<std::size_t>(b)]);
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, b);
    }
    EXPECT_EQ(utf8ToCp737("ν ο"), "\xA4 \xA6");
    EXPECT_EQ(cp737ToUtf8("\x80\x99\xE9"), "Αβώ");
}

TEST(Cp737, DacIntensitiesScaleExactly) {
    for (int c = 0; c < 64; ++c) {
        int expect = static_cast<int>(c * 255.0 / 63.0 + 0.5);
        EXPECT_EQ(dacTo8(static_cast<std::uint8_t>(c)), expect) << c;
    }
}

TEST(RomFonts, GreekAndFrameGlyphsAreDrawn) {
    auto blank = [](const std::uint8_t* g, int h) {
        for (int i = 0; i < h; ++i)
            if (g[i]) return false;
        return true;
    };
    for (int b : {0x80, 0x88, 0x98, 0xAF, 0xB0, 0xC4, 0xDA, 0xDB, 0xE0, 0xE9, 0x10, 0x18}) {
        EXPECT_FALSE(blank(&Pc::font8x16()[static_cast<std::size_t>(b) * 16], 16)) << b;
        EXPECT_FALSE(blank(&Pc::font8x8()[static_cast<std::size_t>(b) * 8], 8)) << b;
    }
    EXPECT_TRUE(blank(&Pc::font8x16()[' ' * 16], 16));
}
