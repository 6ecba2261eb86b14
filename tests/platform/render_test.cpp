#include <gtest/gtest.h>

#include "platform/shown_picture.h"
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

// A display redraws the picture only when it would look different: new contents, or a turn of
// a blink phase that the picture shows (the cursor every 8 frames at 70 Hz, blinking
// characters every 16), so a waiting program costs no redraws.
// A blinking cursor on a waiting screen: once each phase has been rendered, a turn changes
// the cursor's row alone and gives exactly the picture a full render gives.
TEST_F(RenderTest, ShownPictureTurnsTheCursorByItsRowAlone) {
    constexpr double frame = 1.0 / ShownPicture::kFrameHz;
    setScreenMode(ScreenMode::text80x25);
    std::uint8_t* cells = machine.textMemory();
    for (int i = 0; i < 80 * 25; ++i) {
        cells[i * 2] = static_cast<std::uint8_t>(0x80 + i % 0x60);
        cells[i * 2 + 1] = static_cast<std::uint8_t>(0x1E);
    }
    machine.cursor() = Pc::Cursor{7, 33, true, 13, 14};
    machine.markVideoChanged();
    ShownPicture shown;
    std::vector<std::uint8_t> full;
    int w = 0, h = 0;
    for (int turn = 0; turn < 6; ++turn) {
        SCOPED_TRACE(turn);
        double t = (turn * 8 + 0.5) * frame;
        ASSERT_TRUE(shown.refresh(machine, t));
        bool cursorOn = turn % 2 == 0;
        machine.render(full, w, h, true, cursorOn);
        EXPECT_TRUE(shown.rgb() == full);
        ShownPicture::Rows rows = shown.changedRows();
        if (turn >= 2) {
            EXPECT_EQ(rows.first, 7 * 16);
            EXPECT_EQ(rows.end, 8 * 16);
        } else {
            EXPECT_EQ(rows.end - rows.first, 400);
        }
    }
    // New contents: rendered whole again.
    cells[0] = 'X';
    machine.markVideoChanged();
    ASSERT_TRUE(shown.refresh(machine, 48.5 * frame));
    EXPECT_EQ(shown.changedRows().end - shown.changedRows().first, 400);
    machine.render(full, w, h, true, true);
    EXPECT_TRUE(shown.rgb() == full);
}

TEST_F(RenderTest, ShownPictureRedrawsOnlyWhatWouldLookDifferent) {
    struct Case {
        const char* what;
        ScreenMode mode;
        bool cursor;     // the text cursor shown
        bool blinking;   // a blinking character on the screen
        double later_s;  // the second refresh, this long after the first at 0
        bool redrawn;
    };
    constexpr double frame = 1.0 / ShownPicture::kFrameHz;
    const Case cases[] = {
        {"text, same cursor phase", ScreenMode::text80x25, true, false, 7 * frame, false},
        {"text, the cursor's phase turns", ScreenMode::text80x25, true, false, 8.5 * frame, true},
        {"text, no cursor, nothing blinks", ScreenMode::text80x25, false, false, 100.0, false},
        {"text, no cursor, the blink's phase turns", ScreenMode::text80x25, false, true, 16.5 * frame, true},
        {"text, no cursor, same blink phase", ScreenMode::text80x25, false, true, 8.5 * frame, false},
        {"graphics has no cursor", ScreenMode::graphics640x480, true, false, 8.5 * frame, false},
    };
    for (const Case& c : cases) {
        setScreenMode(c.mode);
        machine.cursor().shown = c.cursor;
        if (c.blinking) machine.textMemory()[1] |= 0x80;
        machine.markVideoChanged();
        ShownPicture shown;
        EXPECT_TRUE(shown.refresh(machine, 0.0)) << c.what << ": the first picture";
        EXPECT_FALSE(shown.refresh(machine, 0.0)) << c.what;
        EXPECT_EQ(shown.refresh(machine, c.later_s), c.redrawn) << c.what;
        machine.markVideoChanged();
        EXPECT_TRUE(shown.refresh(machine, c.later_s)) << c.what << ": new contents";
        EXPECT_EQ(shown.width(), machine.pixelWidth()) << c.what;
    }
}
