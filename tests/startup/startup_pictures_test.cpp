// The start-up pictures: the sprite slots against the icon files themselves, the title
// picture with its greeting and scroll, and every step of the opening curtain.
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "formats/icon_loader.h"
#include "platform/errors.h"
#include "runtime/screen.h"
#include "startup/startup.h"
#include "startup/startup_pictures.h"
#include "tests/support/headless_pc.h"
#include "tests/support/run_program.h"

namespace zarvoni::testing {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The colour of pixel (x, y) of a captured picture.
int pictureAt(const Picture& p, int x, int y) {
    const int w = p[0] | (p[1] << 8);
    const int strip = (w + 7) / 8;
    const std::size_t row = 4 + static_cast<std::size_t>(y * 4 * strip);
    int c = 0;
    for (int plane = 0; plane < 4; ++plane)
        c |= ((p[row + static_cast<std::size_t>(plane * strip + x / 8)] >> (7 - x % 8)) & 1) << plane;
    return c;
}

// The colour the icon file gives its pixel (x, y): the bitmap at offset 126, bottom row first.
int iconAt(const std::string& icon, int x, int y) {
    const auto b = static_cast<std::uint8_t>(icon[static_cast<std::size_t>(126 + (31 - y) * 16 + x / 2)]);
    return iconColourMap[static_cast<std::size_t>(x % 2 == 0 ? b >> 4 : b & 15)];
}

class SpriteStoreTest : public PcTest {
protected:
    void SetUp() override { startupState().programDirectory = dir.path() + "/"; }
    // The files are stored under upper-case names; the program asks for lower-case extensions.
    std::string icon(std::size_t slot) const {
        std::string extension(spriteSlots[slot].extension);
        for (char& ch : extension) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const std::string bytes = readAll(dir.file("ZARVONI" + extension));
        EXPECT_EQ(bytes.size(), 766u) << extension;
        return bytes.size() == 766 ? bytes : std::string(766, '\0');
    }
    ProgramDir dir;
};

TEST_F(SpriteStoreTest, EverySlotHoldsTheIconPixelsOfItsRectangle) {
    loadSpriteStore();
    const std::array<int, 17> widths = {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 30, 31, 30, 29, 28, 27};
    for (std::size_t slot = 0; slot < 17; ++slot) {
        SCOPED_TRACE(slot);
        const Picture& p = spriteStore()[slot];
        ASSERT_EQ(p.size(), 516u);
        EXPECT_EQ(p[0] | (p[1] << 8), widths[slot]);
        EXPECT_EQ(p[2] | (p[3] << 8), 32);
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < widths[slot]; ++x) wrong += pictureAt(p, x, y) != iconAt(icon(slot), x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SpriteStoreTest, IconsAreDrawnOnABlackedOutLowResolutionScreen) {
    loadSpriteStore();
    EXPECT_EQ(currentScreenMode(), ScreenMode::graphics320x200);
    for (int a = 1; a < 16; ++a) EXPECT_EQ(machine.shownColour(a), Rgb6{}) << a;
    // Drawn where the table says, whole: the two columns cut from slot 11 are on the screen.
    const std::string o12 = icon(11);
    for (int y = 0; y < 32; ++y)
        for (int x = 30; x < 32; ++x) EXPECT_EQ(machine.pixel(67 + x, 34 + y), iconAt(o12, x, y));
}

TEST_F(SpriteStoreTest, NarrowSlotLeavesThePixelsRightOfItsWidthUntouched) {
    loadSpriteStore();
    setScreenMode(ScreenMode::graphics640x480);
    drawLine(100, 100, 140, 140, 9, LineShape::filledBox);
    putImage(100, 100, spriteStore()[16], PutAction::copy);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 40; ++x) {
            const int want = x < 27 ? iconAt(icon(16), x, y) : 9;
            ASSERT_EQ(machine.pixel(100 + x, 100 + y), want) << x << "," << y;
        }
}

TEST_F(SpriteStoreTest, IconThatCannotBeDrawnLeavesABlackSlotAndTheRestGoesOn) {
    fs::remove(dir.file("ZARVONI.O12"));
    loadSpriteStore();
    for (std::size_t slot = 10; slot <= 12; ++slot) {
        SCOPED_TRACE(slot);
        const Picture& p = spriteStore()[slot];
        const int w = p[0] | (p[1] << 8);
        int wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < w; ++x) wrong += pictureAt(p, x, y) != (slot == 11 ? 0 : iconAt(icon(slot), x, y));
        EXPECT_EQ(wrong, 0);
    }
}

// ---- the title picture --------------------------------------------------------------------

std::vector<std::uint8_t> giflibPixels(const std::string& path, std::vector<std::uint8_t>& colours) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    std::vector<std::uint8_t> pixels;
    if (gif && DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1 && gif->SColorMap) {
        const SavedImage& image = gif->SavedImages[0];
        pixels.assign(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i)
            colours.insert(colours.end(), {gif->SColorMap->Colors[i].Red, gif->SColorMap->Colors[i].Green,
                                           gif->SColorMap->Colors[i].Blue});
    }
    if (gif) DGifCloseFile(gif, &error);
    return pixels;
}

// Text cell (row, column) of the 80 × 30 grid shows character ch in colour fg on black.
bool cellShows(Pc& m, int row, int column, std::uint8_t ch, int fg) {
    const auto& font = Pc::font8x16();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = (font[static_cast<std::size_t>(ch) * 16 + static_cast<std::size_t>(y)] >> (7 - x)) & 1;
            if (m.pixel((column - 1) * 8 + x, (row - 1) * 16 + y) != (on ? fg : 0)) return false;
        }
    return true;
}

bool lineShows(Pc& m, int row, int column, std::string_view text, int fg) {
    for (std::size_t k = 0; k < text.size(); ++k)
        if (!cellShows(m, row, column + static_cast<int>(k), static_cast<std::uint8_t>(text[k]), fg)) return false;
    return true;
}

class TitlePictureTest : public PcTest {
protected:
    void SetUp() override { startupState().programDirectory = dir.path() + "/"; }
    ProgramDir dir;
};

TEST_F(TitlePictureTest, PictureWithTheTwoLinesForThreeSecondsThenScrolledAway) {
    std::vector<std::uint8_t> colours;
    const std::vector<std::uint8_t> picture = giflibPixels(dir.file("ZARVONI.OVL"), colours);
    ASSERT_EQ(picture.size(), 640u * 480u);
    bool seen = false;
    double shownFrom_s = 0, pausedUntil_s = 0;
    // The first step runs while the picture is decoded; the second at the end of the pause.
    backend.call([&] { shownFrom_s = backend.now_s(); });
    backend.wait(1.0);
    backend.call([&] {
        seen = true;
        pausedUntil_s = backend.now_s();
        EXPECT_TRUE(lineShows(machine, 28, 13, titleGreeting(), currentForeground()));
        EXPECT_TRUE(lineShows(machine, 29, 18, kTitleDedication, currentForeground()));
        // Above the two lines: the picture, one pixel right and down, cut at the edges.
        int wrong = 0;
        for (int y = 0; y < 27 * 16; ++y)
            for (int x = 0; x < 640; ++x) {
                const int want = x == 0 || y == 0 ? 0 : picture[static_cast<std::size_t>((y - 1) * 640 + x - 1)];
                wrong += machine.pixel(x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(machine.dac()[static_cast<std::size_t>(i)],
                      (Rgb6{static_cast<std::uint8_t>(colours[3 * i] >> 2),
                            static_cast<std::uint8_t>(colours[3 * i + 1] >> 2),
                            static_cast<std::uint8_t>(colours[3 * i + 2] >> 2)}));
    });
    showTitlePicture();
    ASSERT_TRUE(seen);
    EXPECT_EQ(currentForeground(), 15);  // the mode switch's drawing colour, white
    // waitSeconds(3): 53 or 54 ticks of the clock.
    EXPECT_GT(pausedUntil_s - shownFrom_s, 52 / 18.2065);
    EXPECT_EQ(currentScreenMode(), ScreenMode::graphics640x480);
    // 29 line ends from row 29: one to the bottom row, 28 scrolls of 16 pixel rows. The
    // dedication now stands on the top row; everything below the second row is black.
    EXPECT_TRUE(lineShows(machine, 1, 18, kTitleDedication, currentForeground()));
    int lit = 0;
    for (int y = 32; y < 480; ++y)
        for (int x = 0; x < 640; ++x) lit += machine.pixel(x, y) != 0;
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(cursorRow(), 30);
}

TEST_F(TitlePictureTest, RefusedPictureStillGetsItsGreetingPauseAndScroll) {
    std::string bytes = readAll(dir.file("ZARVONI.OVL"));
    bytes[4] = '9';  // GIF89a
    std::ofstream(dir.file("ZARVONI.OVL"), std::ios::binary) << bytes;
    bool greeted = false;
    backend.wait(1.0);
    backend.call([&] {
        greeted = lineShows(machine, 28, 13, titleGreeting(), currentForeground()) &&
                  lineShows(machine, 29, 18, kTitleDedication, currentForeground());
    });
    showTitlePicture();
    EXPECT_TRUE(greeted);
    EXPECT_TRUE(lineShows(machine, 1, 18, kTitleDedication, currentForeground()));
}

TEST_F(TitlePictureTest, MissingPictureIsTheSystemsFileNotFoundError) {
    fs::remove(dir.file("ZARVONI.OVL"));
    try {
        showTitlePicture();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code(), errorCode::fileNotFound);
    }
}

// ---- the desktop and the curtain ----------------------------------------------------------

TEST(DesktopImage, EightyByTwentyFiveShadedCells) {
    RunScope run;
    buildDesktopImage();
    ASSERT_EQ(desktopImage().size(), 2u + 2 * 80 * 25 + 2);
    EXPECT_EQ(desktopImage()[0], 79);
    EXPECT_EQ(desktopImage()[1], 24);
    for (std::size_t cell = 0; cell < 80 * 25; ++cell) {
        ASSERT_EQ(desktopImage()[2 + 2 * cell], 0xB0);
        ASSERT_EQ(desktopImage()[3 + 2 * cell], 0x71);
    }
}

// Keeps the text screen of every frame the curtain shows.
class FrameRecorder : public HeadlessBackend {
public:
    FrameRecorder() : HeadlessBackend(HeadlessPc::quickOptions()) {}
    void frame() override {
        const std::uint8_t* t = pc().textMemory();
        frames.emplace_back(t, t + 4000);
        HeadlessBackend::frame();
    }
    std::vector<std::vector<std::uint8_t>> frames;
};

class CurtainTest : public ::testing::Test {
protected:
    CurtainTest() {
        buildDesktopImage();
        // A start-up log whose every cell says where it came from.
        std::uint8_t* t = machine.textMemory();
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                t[(r * 80 + c) * 2] = static_cast<std::uint8_t>(0x20 + c);
                t[(r * 80 + c) * 2 + 1] = static_cast<std::uint8_t>(r + 1);
            }
        log.assign(t, t + 4000);
    }
    // Cell (row, column), both from 1, of a text screen: character and attribute.
    static std::pair<int, int> cell(const std::vector<std::uint8_t>& screen, int row, int column) {
        const std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
        return {screen[at], screen[at + 1]};
    }
    std::pair<int, int> logCell(int row, int column) const { return cell(log, row, column); }
    static constexpr std::pair<int, int> kDesktop{0xB0, 0x71};

    FrameRecorder backend;
    Pc machine{backend};
    PcScope scope{machine};
    std::vector<std::uint8_t> log;
};

TEST_F(CurtainTest, FirstStepDrawsOnlyTheThreeColumnBand) {
    playOpeningCurtain();
    ASSERT_FALSE(backend.frames.empty());
    const auto& first = backend.frames.front();
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
            ASSERT_EQ(cell(first, r, c), c >= 39 && c <= 41 ? kDesktop : logCell(r, c)) << r << "," << c;
}

TEST_F(CurtainTest, LastStepLeavesOnlyColumn80OfTheRightPartBeforeTheFullDesktop) {
    playOpeningCurtain();
    ASSERT_EQ(backend.frames.size(), 39u);
    const auto& last = backend.frames.back();
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 79; ++c) ASSERT_EQ(cell(last, r, c), kDesktop) << r << "," << c;
        // Column 42 of the log, moved 38 columns to the right.
        EXPECT_EQ(cell(last, r, 80), logCell(r, 42)) << r;
    }
    const std::uint8_t* t = machine.textMemory();
    const std::vector<std::uint8_t> end(t, t + 4000);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(cell(end, r, c), kDesktop);
    EXPECT_EQ(desktopImage()[0], 79);
}

// In step i the halves have moved i − 1 columns outwards (losing their outer columns) and the
// band covers columns 40 − i to 40 + i.
TEST_F(CurtainTest, EveryStepMovesTheHalvesOneColumnOutwards) {
    playOpeningCurtain();
    ASSERT_EQ(backend.frames.size(), 39u);
    for (int i = 1; i <= 39; ++i) {
        const auto& screen = backend.frames[static_cast<std::size_t>(i - 1)];
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) {
                const auto want = c >= 40 - i && c <= 40 + i ? kDesktop
                                  : c < 40 - i               ? logCell(r, c + i - 1)
                                                             : logCell(r, c - i + 1);
                ASSERT_EQ(cell(screen, r, c), want) << "step " << i << " at " << r << "," << c;
            }
    }
}

}  // namespace
}  // namespace zarvoni::testing
