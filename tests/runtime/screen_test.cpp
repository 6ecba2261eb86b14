#include <gtest/gtest.h>

#include <cmath>

#include "platform/errors.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;
using zarvoni::testing::PcTest;

namespace {

class ScreenTest : public PcTest {};

int countPixels(Pc& m, int colour) {
    int n = 0;
    for (int y = 0; y < m.pixelHeight(); ++y)
        for (int x = 0; x < m.pixelWidth(); ++x) n += m.pixel(x, y) == colour;
    return n;
}

}  // namespace

TEST_F(ScreenTest, CaptureThenCopyReproducesTheRectangleAndInvertedCopyFlipsColours) {
    setScreenMode(ScreenMode::graphics640x480);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) plotPixel(100 + x, 50 + y, (x * 3 + y) & 15);
    Picture pic;
    captureImage(100, 50, 131, 81, pic);
    ASSERT_EQ(pic.size(), 516u);
    // Unaligned target column: the shifting path.
    putImage(203, 7, pic, PutAction::copy);
    putImage(300, 100, pic, PutAction::invertedCopy);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int c = (x * 3 + y) & 15;
            ASSERT_EQ(machine.pixel(203 + x, 7 + y), c) << x << "," << y;
            ASSERT_EQ(machine.pixel(300 + x, 100 + y), 15 - c);
        }
    // Neighbours of the put rectangle are untouched.
    EXPECT_EQ(machine.pixel(202, 7), 0);
    EXPECT_EQ(machine.pixel(235, 7), 0);
}

TEST_F(ScreenTest, NarrowPictureLeavesPixelsRightOfItsWidthAlone) {
    setScreenMode(ScreenMode::graphics640x480);
    drawLine(0, 0, 29, 31, 12, LineShape::filledBox);
    Picture pic;
    captureImage(0, 0, 29, 31, pic);  // 30 wide, the slot-11 shape
    EXPECT_EQ(pic.size(), 516u);
    drawLine(100, 100, 140, 140, 3, LineShape::filledBox);
    putImage(101, 100, pic, PutAction::copy);
    EXPECT_EQ(machine.pixel(130, 110), 12);
    EXPECT_EQ(machine.pixel(131, 110), 3);
    EXPECT_EQ(machine.pixel(100, 110), 3);
}

TEST_F(ScreenTest, CombiningActionsWorkPerColourBit) {
    setScreenMode(ScreenMode::graphics320x200);
    struct Case {
        PutAction action;
        int screen, picture, expect;
    } cases[] = {{PutAction::orPixels, 0b0101, 0b0011, 0b0111},     {PutAction::andPixels, 0b0101, 0b0011, 0b0001},
                 {PutAction::xorPixels, 0b0101, 0b0011, 0b0110},    {PutAction::copy, 0b0101, 0b0011, 0b0011},
                 {PutAction::invertedCopy, 0b0101, 0b0000, 0b1111}, {PutAction::invertedCopy, 0, 14, 1}};
    for (const auto& c : cases) {
        plotPixel(0, 0, c.picture);
        Picture pic;
        captureImage(0, 0, 0, 0, pic);
        plotPixel(10, 10, c.screen);
        putImage(10, 10, pic, c.action);
        EXPECT_EQ(machine.pixel(10, 10), c.expect) << static_cast<int>(c.action);
    }
}

TEST_F(ScreenTest, PictureThatDoesNotFitRaisesInvalidArgument) {
    setScreenMode(ScreenMode::graphics320x200);
    Picture pic;
    captureImage(0, 0, 31, 31, pic);
    EXPECT_THROW(putImage(300, 0, pic, PutAction::copy), RuntimeError);
    try {
        putImage(0, 190, pic, PutAction::copy);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code(), errorCode::invalidArgument);
    }
}

TEST_F(ScreenTest, BoxShapeSetsExactlyTheOutline) {
    setScreenMode(ScreenMode::graphics640x480);
    drawLine(10, 10, 20, 15, 9, LineShape::box);
    for (int y = 5; y < 20; ++y)
        for (int x = 5; x < 25; ++x) {
            bool inside = x >= 10 && x <= 20 && y >= 10 && y <= 15;
            bool edge = inside && (x == 10 || x == 20 || y == 10 || y == 15);
            ASSERT_EQ(machine.pixel(x, y), edge ? 9 : 0) << x << "," << y;
        }
    EXPECT_EQ(countPixels(machine, 9), 2 * 11 + 2 * 4);
}

TEST_F(ScreenTest, FloodFillStopsAtTheBorderAndDoesNothingOnIt) {
    setScreenMode(ScreenMode::graphics640x480);
    drawLine(50, 50, 80, 70, 4, LineShape::box);
    floodFill(50, 50, 2, 4);  // on the border: nothing
    EXPECT_EQ(countPixels(machine, 2), 0);
    floodFill(60, 60, 2, 4);
    EXPECT_EQ(countPixels(machine, 2), 29 * 19);
    EXPECT_EQ(machine.pixel(49, 60), 0);
    floodFill(200, 200, 5);  // border = fill colour: nothing of colour 5 stops it
    EXPECT_EQ(countPixels(machine, 5), 640 * 480);
}

TEST_F(ScreenTest, LineEndOnRow30ScrollsTheGraphicsScreenBySixteenRows) {
    setScreenMode(ScreenMode::graphics640x480);
    drawLine(0, 100, 639, 100, 14, LineShape::line);
    drawLine(0, 470, 639, 470, 14, LineShape::line);
    locateCursor(30, 1);
    printText("", true);
    EXPECT_EQ(machine.pixel(5, 84), 14);
    EXPECT_EQ(machine.pixel(5, 100), 0);
    for (int y = 464; y < 480; ++y) ASSERT_EQ(machine.pixel(5, y), 0);
    EXPECT_EQ(machine.pixel(5, 454), 14);
    EXPECT_EQ(cursorRow(), 30);
}

// Monochrome adapters keep their text at B000h; the scroll blanks the row there.
class TextScroll : public ::testing::TestWithParam<Adapter> {};

TEST_P(TextScroll, LineEndOnRow25ScrollsTheTextScreen) {
    zarvoni::testing::HeadlessPc hpc(GetParam());
    setScreenMode(ScreenMode::text80x25);
    locateCursor(1, 1);
    printText("top", true);
    locateCursor(25, 1);
    setTextColors(14, 1);
    printText("bottom", true);
    EXPECT_EQ(hpc.textRow(24).substr(0, 6), "bottom");
    EXPECT_EQ(hpc.textRow(25), std::string(80, ' '));
    EXPECT_EQ(hpc.attributeAt(25, 1), 0x1E);
    EXPECT_NE(hpc.textRow(1).substr(0, 3), "top");
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorColumn(), 1);
}

INSTANTIATE_TEST_SUITE_P(Adapters, TextScroll, ::testing::Values(Adapter::vga, Adapter::hercules, Adapter::mda),
                         [](const auto& info) {
                             return info.param == Adapter::vga        ? "Vga"
                                    : info.param == Adapter::hercules ? "Hercules"
                                                                      : "Mda";
                         });

TEST_F(ScreenTest, TextGoesToCellsInTheCurrentColoursAndBlinkUsesForegroundAbove15) {
    locateCursor(3, 78);
    setTextColors(30, 4);
    printText("abcd", false);
    EXPECT_EQ(readTextCell(3, 78, 0), 'a');
    EXPECT_EQ(readTextCell(3, 78, 1), 0x80 | 0x40 | 14);
    EXPECT_EQ(readTextCell(3, 80, 0), 'c');
    EXPECT_EQ(readTextCell(4, 1, 0), 'd');  // wrapped
    EXPECT_THROW(locateCursor(26, 1), RuntimeError);
    EXPECT_THROW(setTextColors(32), RuntimeError);
}

TEST_F(ScreenTest, EightyCharactersOnTheLastRowDoNotScroll) {
    locateCursor(1, 1);
    printText("first", false);
    locateCursor(25, 1);
    printText(std::string(80, '='), false);
    EXPECT_EQ(hpc.textRow(1).substr(0, 5), "first");
    EXPECT_EQ(hpc.textRow(25), std::string(80, '='));
}

TEST(NumberFormat, SignPositionDigitsAndTrailingBlank) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{0, " 0 "}, {5, " 5 "}, {-5, "-5 "}, {1234567, " 1234567 "}, {-800.0, "-800 "}, {40.0, " 40 "}};
    for (const auto& c : cases) EXPECT_EQ(numberText(c.v), c.text) << c.v;
}

TEST_F(ScreenTest, KeyPollGivesOneOrTwoCharactersAndNeverWaits) {
    double before = machine.now_s();
    EXPECT_EQ(pollKey(), "");
    EXPECT_LT(machine.now_s() - before, 0.01);
    machine.pressKey(0, 0x48);
    machine.pressKey(13, 0x1C);
    machine.pressText(U'ν');
    EXPECT_EQ(pollKey(), std::string("\0H", 2));
    EXPECT_EQ(pollKey(), "\r");
    EXPECT_EQ(pollKey(), "\xA4");
    EXPECT_EQ(pollKey(), "");
}

TEST_F(ScreenTest, KeyboardBufferHoldsSixteenKeys) {
    for (int i = 0; i < 20; ++i) machine.pressKey(static_cast<std::uint8_t>('a' + i), 0);
    int n = 0;
    while (!pollKey().empty()) ++n;
    EXPECT_EQ(n, Pc::kKeyBufferSize);
}

// Every action at every bit offset in every byte of a four-byte group, for widths on both sides
// of the four-byte rows and at the screen's right and bottom edges, against the picture's pixels read one by one. The
// picture's bits past its width are set: they must never show. Widths past 49 reach the
// byte loop for pictures whose rows do not fit one 64-bit word.
TEST_F(ScreenTest, PutImageAtAnyColumnChangesExactlyThePictureRectangle) {
    setScreenMode(ScreenMode::graphics640x480);
    auto background = [](int x, int y) { return (x * 7 + y * 3 + (x >> 3)) & 15; };
    auto combineColour = [](PutAction action, int screen, int picture) {
        switch (action) {
            case PutAction::copy: return picture;
            case PutAction::invertedCopy: return 15 - picture;
            case PutAction::orPixels: return screen | picture;
            case PutAction::andPixels: return screen & picture;
            case PutAction::xorPixels: return screen ^ picture;
        }
        return -1;
    };
    const PutAction actions[] = {PutAction::copy, PutAction::invertedCopy, PutAction::orPixels, PutAction::andPixels,
                                 PutAction::xorPixels};
    struct Case {
        int width, height, x, y;
    };
    std::vector<Case> cases;
    for (int width : {8, 25, 27, 32, 33, 49, 50, 57, 64, 100}) {
        for (int byte = 12; byte < 16; ++byte)  // every byte of a four-byte group
            for (int shift = 0; shift < 8; ++shift) cases.push_back({width, 5, 8 * byte + shift, 40});
        cases.push_back({width, 3, 640 - width, 477});  // the last columns and rows
    }
    for (const Case& c : cases) {
        const int strip = (c.width + 7) / 8;
        Picture pic(pictureSize(c.width, c.height));
        pic[0] = static_cast<std::uint8_t>(c.width);
        pic[2] = static_cast<std::uint8_t>(c.height);
        for (std::size_t i = 4; i < pic.size(); ++i) pic[i] = static_cast<std::uint8_t>(i * 73 + 41);
        auto pictureColour = [&](int i, int j) {
            int colour = 0;
            for (int p = 0; p < 4; ++p) {
                std::uint8_t byte = pic[4 + static_cast<std::size_t>((j * 4 + p) * strip + i / 8)];
                colour |= ((byte >> (7 - i % 8)) & 1) << p;
            }
            return colour;
        };
        for (PutAction action : actions) {
            const int left = std::max(0, c.x - 9), right = std::min(639, c.x + c.width + 8);
            const int top = c.y - 2, bottom = std::min(479, c.y + c.height + 1);
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x) plotPixel(x, y, background(x, y));
            putImage(c.x, c.y, pic, action);
            int wrong = 0;
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x) {
                    const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
                    const int expect = inside ? combineColour(action, background(x, y), pictureColour(x - c.x, y - c.y))
                                              : background(x, y);
                    wrong += machine.pixel(x, y) != expect;
                }
            EXPECT_EQ(wrong, 0) << "width " << c.width << " at " << c.x << "," << c.y << ", action "
                                << static_cast<int>(action);
        }
    }
}
