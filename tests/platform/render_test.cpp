#include <gtest/gtest.h>

#include "runtime/screen.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;
using zarvoni::testing::PcTest;

namespace {
class RenderTest : public PcTest {
protected:
    std::array<int, 3> at(const std::vector<std::uint8_t>& rgb, int w, int x, int y) {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
    std::array<int, 3> colour(int i) {
        Rgb6 c = machine.shownColour(i);
        return {dacTo8(c.r), dacTo8(c.g), dacTo8(c.b)};
    }
};
}  // namespace

TEST_F(RenderTest, GraphicsPixelsShowTheirDacColours) {
    setScreenMode(ScreenMode::graphics640x480);
    for (int x = 0; x < 16; ++x) plotPixel(x + 3, 7, x);
    machine.setDac(5, {63, 0, 32});
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    machine.render(rgb, w, h, true, true);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(at(rgb, w, x + 3, 7), colour(x)) << x;
    EXPECT_EQ(at(rgb, w, 8, 7), (std::array<int, 3>{255, 0, 130}));
    EXPECT_EQ(at(rgb, w, 2, 7), colour(0));
}

TEST_F(RenderTest, TextCellsAreNineDotsWideAndFrameCharactersJoin) {
    setTextColors(15, 1);
    locateCursor(1, 1, 0);
    printText("\xC4\xC4" "AA", false);  // two horizontal lines, then two letters
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    machine.render(rgb, w, h, true, false);
    ASSERT_EQ(w, 720);
    ASSERT_EQ(h, 400);
    int lineRow = -1;
    for (int y = 0; y < 16 && lineRow < 0; ++y)
        if (at(rgb, w, 4, y) == colour(15)) lineRow = y;
    ASSERT_GE(lineRow, 0);
    EXPECT_EQ(at(rgb, w, 8, lineRow), colour(15));  // the ninth dot repeats the eighth
    EXPECT_EQ(at(rgb, w, 9, lineRow), colour(15));
    for (int y = 0; y < 16; ++y) EXPECT_EQ(at(rgb, w, 9 * 2 + 8, y), colour(1)) << y;  // letters keep a gap
}

TEST_F(RenderTest, BlinkingCharactersVanishInTheOffPhase) {
    setTextColors(31, 0);
    locateCursor(1, 1, 0);
    printText("\xDB", false);  // full block, blinking white
    std::vector<std::uint8_t> on, off;
    int w = 0, h = 0;
    machine.render(on, w, h, true, false);
    machine.render(off, w, h, false, false);
    EXPECT_EQ(at(on, w, 3, 3), colour(15));
    EXPECT_EQ(at(off, w, 3, 3), colour(0));
}
