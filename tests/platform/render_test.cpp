/*
 * Checks how the machine's text and graphics memory becomes RGB pixels, and how ShownPicture keeps
 * such a picture up to date without drawing all of it again. The first tests draw through the
 * runtime's screen calls and look at single pixels of machine.render. The later ones mostly change
 * memory, cursor, colours or mouse pointer on the machine itself, call markVideoChanged, and
 * compare what refresh produces with a full render in the same blink phases. Time is handed to
 * refresh in seconds, so a test picks a phase by choosing a frame number.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/shown_picture.h"
#include "runtime/screen.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;
using zarvoni::testing::PcTest;

namespace {
class RenderTest : public PcTest {
protected:
    // The picture is packed row by row, three bytes a pixel, so w must be the width that render
    // reported. With w = 640, pixel (8, 7) starts at byte (7 * 640 + 8) * 3 = 13464. Nothing
    // checks the range here, which is why the tests assert the size before they look at pixels.
    std::array<int, 3> at(const std::vector<std::uint8_t>& rgb, int w, int x, int y) {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Asks the machine for the colour at the time of the call, so it follows earlier setDac calls,
    // and widens the 6-bit parts to the 8 bits that render writes.
    std::array<int, 3> colour(int i) {
        Rgb6 c = machine.shownColour(i);
        return {dacTo8(c.r), dacTo8(c.g), dacTo8(c.b)};
    }
};
}  // namespace

TEST_F(RenderTest, GraphicsPixelsShowTheirDacColours) {
    setScreenMode(ScreenMode::graphics640x480);
    for (int x = 0; x < 16; ++x) plotPixel(x + 3, 7, x);
    // The DAC is changed after plotting: pixels hold colour numbers, so the one already drawn at x
    // = 5 + 3 = 8 must come out in the new colour.
    machine.setDac(5, {63, 0, 32});
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    // The last two arguments choose the phases: whether blinking characters are visible, then
    // whether the cursor is.
    machine.render(rgb, w, h, true, true);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(at(rgb, w, x + 3, 7), colour(x)) << x;
    EXPECT_EQ(at(rgb, w, 8, 7), (std::array<int, 3>{255, 0, 130}));
    // The pixel just left of the first plotted one keeps the background, which would catch a
    // picture shifted by a dot.
    EXPECT_EQ(at(rgb, w, 2, 7), colour(0));
}

TEST_F(RenderTest, TextCellsAreNineDotsWideAndFrameCharactersJoin) {
    setTextColors(15, 1);
    locateCursor(1, 1, 0);
    // The literal is split because a hex escape takes in every hex digit that follows, and 'A' is
    // one: unsplit, the second escape would swallow both letters.
    printText(
        "\xC4\xC4"
        "AA",
        false);  // two horizontal lines, then two letters
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    machine.render(rgb, w, h, true, false);
    // 80 columns of 9 dots and 25 rows of 16 lines.
    ASSERT_EQ(w, 720);
    ASSERT_EQ(h, 400);
    // Finds the line's height from the picture instead of assuming where the font puts it; dot 4
    // lies in the middle of the first cell.
    int lineRow = -1;
    for (int y = 0; y < 16 && lineRow < 0; ++y)
        if (at(rgb, w, 4, y) == colour(15)) lineRow = y;
    ASSERT_GE(lineRow, 0);
    EXPECT_EQ(at(rgb, w, 8, lineRow), colour(15));  // the ninth dot repeats the eighth
    // Dot 9 is the first of the second cell, so the two frame characters meet without a gap.
    EXPECT_EQ(at(rgb, w, 9, lineRow), colour(15));
    for (int y = 0; y < 16; ++y) EXPECT_EQ(at(rgb, w, 9 * 2 + 8, y), colour(1)) << y;  // letters keep a gap
}

TEST_F(RenderTest, BlinkingCharactersVanishInTheOffPhase) {
    // 31 is colour 15 plus 16, and the 16 asks for blinking; that is why the visible phase is
    // compared with colour 15.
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
// the cursor's row alone and gives exactly the picture a full render gives; new contents
// are told by the rows they changed.
TEST_F(RenderTest, ShownPictureTurnsTheCursorByItsRowAlone) {
    constexpr double frame = 1.0 / ShownPicture::kFrameHz;
    setScreenMode(ScreenMode::text80x25);
    std::uint8_t* cells = machine.textMemory();
    // Attribute 0x1E has bit 7 clear, so no character blinks and the cursor is the one thing that
    // can change as time passes.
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
        // Half a frame past each turn, so rounding cannot land on the wrong side of it. Turn 3 is
        // frame 24.5, and 24 / 8 = 3 is odd: cursor hidden.
        double t = (turn * 8 + 0.5) * frame;
        ASSERT_TRUE(shown.refresh(machine, t));
        bool cursorOn = turn % 2 == 0;
        machine.render(full, w, h, true, cursorOn);
        EXPECT_TRUE(shown.rgb() == full);
        // The first picture is new throughout; after it only the cursor's row changes.
        PixelArea rows = shown.changedArea();
        if (turn == 0) {
            EXPECT_EQ(rows.height, 400);
        } else {
            EXPECT_GE(rows.y, 7 * 16);
            EXPECT_LE(rows.y + rows.height, 8 * 16);
            EXPECT_GT(rows.height, 0);
        }
    }
    // New contents: rendered whole again, and told by the rows that changed.
    cells[0] = 'X';
    machine.markVideoChanged();
    // The last turn was at frame 40.5, and 40 / 8 and 47 / 8 are both 5, so this refresh is due to
    // the new contents alone.
    ASSERT_TRUE(shown.refresh(machine, 47.5 * frame));  // the cursor in the phase it had
    EXPECT_GT(shown.changedArea().height, 0);
    EXPECT_LE(shown.changedArea().y + shown.changedArea().height, 16);
    machine.render(full, w, h, true, false);
    EXPECT_TRUE(shown.rgb() == full);
    // A change that leaves every pixel as it was changes no row.
    machine.markVideoChanged();
    // refresh still returns true, since it was told of new contents; only the empty area says that
    // no pixel differs.
    ASSERT_TRUE(shown.refresh(machine, 47.6 * frame));
    EXPECT_TRUE(shown.changedArea().empty());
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
    // The cursor's phase is the frame number / 8, the blink's is the frame number / 16, both
    // rounded down. Frame 8.5 therefore turns the cursor (1) but not blinking characters (still
    // 0), while 16.5 turns those too.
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
        // A new ShownPicture for each case has drawn nothing yet, so its first refresh must report
        // a picture whatever the phase.
        ShownPicture shown;
        EXPECT_TRUE(shown.refresh(machine, 0.0)) << c.what << ": the first picture";
        EXPECT_FALSE(shown.refresh(machine, 0.0)) << c.what;
        EXPECT_EQ(shown.refresh(machine, c.later_s), c.redrawn) << c.what;
        // The time stays the same, so only the mark can cause this redraw.
        machine.markVideoChanged();
        EXPECT_TRUE(shown.refresh(machine, c.later_s)) << c.what << ": new contents";
        EXPECT_EQ(shown.width(), machine.pixelWidth()) << c.what;
    }
}

// A picture refreshed by its changes alone must be the picture rendered whole, and every
// pixel that changed must lie in the area it reports (the page sends that area alone).
TEST_F(RenderTest, ShownPictureRefreshedByItsChangesEqualsOneRenderedWhole) {
    constexpr double frame = 1.0 / ShownPicture::kFrameHz;
    auto fillText = [this] {
        setScreenMode(ScreenMode::text80x25);
        std::uint8_t* cells = machine.textMemory();
        // The characters repeat every 192 cells and not every 80, so neighbouring rows differ and
        // a scroll really changes the picture. Both attributes leave bit 7 clear: cells blink only
        // where a case sets it.
        for (int i = 0; i < 80 * 25; ++i) {
            cells[i * 2] = static_cast<std::uint8_t>(0x30 + i * 7 % 0xC0);
            cells[i * 2 + 1] = static_cast<std::uint8_t>(i % 3 == 0 ? 0x1E : 0x4F);
        }
        machine.cursor() = Pc::Cursor{7, 33, true, 13, 14};
        machine.markVideoChanged();
    };
    auto fillPlanes = [this](ScreenMode mode) {
        setScreenMode(mode);
        // 80 * 480 bytes fill one plane at 640 x 480, eight pixels a byte. Each plane gets its own
        // multiplier and offset, cut to 8 bits, so the planes differ. A 320 x 200 picture has 40
        // bytes a row and shows only the first 8000.
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < 80 * 480; ++i)
                machine.planes(p)[i] = static_cast<std::uint8_t>(i * (37 + p * 16) + p * 101);
        machine.markVideoChanged();
    };
    // Calls the mouse interrupt with the function in ax and the position in cx and dx. By the
    // standard driver interface 0 resets, 1 shows the pointer, 2 hides it and 4 moves it.
    auto mouse = [this](std::uint16_t function, int x = 0, int y = 0) {
        Regs r;
        r.ax = function;
        r.cx = static_cast<std::uint16_t>(x);
        r.dx = static_cast<std::uint16_t>(y);
        machine.int33(r);
    };
    struct Case {
        const char* what;
        std::function<void()> screen;  // the screen before
        std::function<void()> change;
        double later_s;       // the second refresh (the first is at half a frame)
        int mostPixels = -1;  // what the change may redraw at most (-1: any)
    };
    const auto text = [&] { fillText(); };
    const auto vga = [&] { fillPlanes(ScreenMode::graphics640x480); };
    // clang-format off
    const Case cases[] = {
        {"a text cell", text, [&] { machine.textMemory()[(3 * 80 + 79) * 2] = 'Q'; }, 0.5 * frame, 9 * 16},
        {"an attribute", text, [&] { machine.textMemory()[(24 * 80) * 2 + 1] = 0x70; }, 0.5 * frame},
        {"cells on two rows far apart", text,
         [&] {
             // A cell's character is at (row * 80 + column) * 2 and its attribute one byte later.
             // The changes are on rows 1 and 20, and the single rectangle reported has to hold
             // both.
             machine.textMemory()[(1 * 80 + 2) * 2] = 'A';
             machine.textMemory()[(20 * 80 + 70) * 2 + 1] = 0x21;
         },
         0.5 * frame},
        {"the cursor's blink", text, [] {}, 8.5 * frame, 9 * 16},
        {"the cursor moved", text, [&] { machine.cursor().row = 20; }, 0.5 * frame},
        {"the cursor's shape", text, [&] { machine.cursor().firstLine = 2; }, 0.5 * frame},
        {"the cursor hidden", text, [&] { machine.cursor().shown = false; }, 0.5 * frame},
        {"blinking cells at the blink's turn",
         [&] {
             fillText();
             // By frame 16.5 the cursor has turned twice and is visible again, so these two cells
             // alone differ from the first picture.
             machine.textMemory()[(5 * 80 + 5) * 2 + 1] |= 0x80;
             machine.textMemory()[(15 * 80 + 60) * 2 + 1] |= 0x80;
         },
         [] {}, 16.5 * frame},
        {"a cell starts blinking", text, [&] { machine.textMemory()[(5 * 80 + 5) * 2 + 1] |= 0x80; }, 16.5 * frame},
        {"a cell stops blinking in the off phase", [&] { fillText(); machine.textMemory()[(9 * 80 + 9) * 2 + 1] |= 0x80; },
         [&] { machine.textMemory()[(9 * 80 + 9) * 2 + 1] &= 0x7F; }, 16.5 * frame},
        {"a palette register in text", text, [&] { machine.setPaletteRegister(1, 0x3C); }, 0.5 * frame},
        {"a colour of the DAC in text", text, [&] { machine.setDac(0x3E, {10, 20, 30}); }, 0.5 * frame},
        {"the text scrolls up a row", text,
         [&] {
             std::uint8_t* cells = machine.textMemory();
             // Source and target overlap by 23 rows, so this has to be memmove. The bottom row
             // then loses its characters but keeps its attributes, and with them its background
             // colours.
             std::memmove(cells, cells + 160, 24 * 160);
             for (int i = 24 * 80; i < 25 * 80; ++i) cells[i * 2] = ' ';
         },
         0.5 * frame},
        {"the text pointer shown and moved", [&] { fillText(); machine.installMouse(MouseDriver::present); mouse(0); },
         [&] {
             mouse(1);
             mouse(4, 300, 96);
         },
         0.5 * frame},
        {"a plane byte", vga, [&] { machine.planes(2)[123 * 80 + 40] ^= 0x18; }, 0.5 * frame, 8},
        {"plane bytes at both edges", vga,
         [&] {
             // Bit 7 is the leftmost pixel of a byte and bit 0 the rightmost, so these are the
             // pixels (0, 0) and (639, 479), and the area must reach from corner to corner.
             machine.planes(0)[0] ^= 0x80;
             machine.planes(3)[479 * 80 + 79] ^= 0x01;
         },
         0.5 * frame},
        {"pixels plotted", vga, [&] { for (int x = 0; x < 40; ++x) plotPixel(100 + x, 200 + x / 4, x % 16); }, 0.5 * frame},
        {"a plane byte beyond the picture", vga, [&] { machine.planes(1)[480 * 80 + 5] ^= 0xFF; }, 0.5 * frame, 0},
        {"a DAC colour in graphics", vga, [&] { machine.setDac(3, {63, 63, 0}); }, 0.5 * frame},
        {"the whole picture anew", vga, [&] { for (int p = 0; p < 4; ++p) std::fill_n(machine.planes(p), 80 * 480, 0x5A); }, 0.5 * frame},
        {"the graphics pointer moved", [&] { vga(); machine.installMouse(MouseDriver::present); mouse(0); mouse(1); mouse(4, 10, 10); },
         [&] { mouse(4, 636, 475); }, 0.5 * frame},
        {"the graphics pointer hidden", [&] { vga(); machine.installMouse(MouseDriver::present); mouse(0); mouse(1); mouse(4, 200, 300); },
         [&] { mouse(2); }, 0.5 * frame},
        {"a plane byte in 320 x 200", [&] { fillPlanes(ScreenMode::graphics320x200); },
         [&] { machine.planes(1)[199 * 40 + 39] ^= 0x42; }, 0.5 * frame},
        {"text to graphics", text, [&] { setScreenMode(ScreenMode::graphics640x480); }, 0.5 * frame},
        {"graphics to text", vga, [&] { fillText(); }, 0.5 * frame},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.screen();
        ShownPicture shown;
        ASSERT_TRUE(shown.refresh(machine, 0.5 * frame));
        // A copy, because the next refresh updates the picture that shown holds.
        std::vector<std::uint8_t> before = shown.rgb();
        c.change();
        machine.markVideoChanged();
        ASSERT_TRUE(shown.refresh(machine, c.later_s));
        // Cut to a whole frame to work out the phases for the full render: 8.5 gives 8, blinking
        // characters visible and cursor hidden; 16.5 gives 16, the other way round.
        auto frameNumber = static_cast<int>(c.later_s * ShownPicture::kFrameHz);
        std::vector<std::uint8_t> whole;
        int w = 0, h = 0;
        machine.render(whole, w, h, frameNumber / 16 % 2 == 0, frameNumber / 8 % 2 == 0);
        ASSERT_EQ(shown.width(), w);
        ASSERT_EQ(shown.height(), h);
        EXPECT_TRUE(shown.rgb() == whole);
        // The cases that switch between 720 x 400 text and 640 x 480 graphics change the picture's
        // size, so their pixels have no counterpart to compare with.
        if (before.size() != whole.size()) continue;
        PixelArea area = shown.changedArea();
        int outside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool in = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
                // This local is a byte offset and hides the fixture's at() inside the loop.
                std::size_t at = (static_cast<std::size_t>(y) * w + x) * 3;
                if (!in && !std::equal(whole.begin() + at, whole.begin() + at + 3, before.begin() + at)) ++outside;
            }
        EXPECT_EQ(outside, 0) << "changed pixels outside the area told";
        // The limit stops a refresh from passing by reporting the whole picture: one text cell is
        // 9 * 16 = 144 pixels, one plane byte 8, and a byte below the picture 0.
        if (c.mostPixels >= 0) EXPECT_LE(area.empty() ? 0 : area.width * area.height, c.mostPixels);
    }
}
