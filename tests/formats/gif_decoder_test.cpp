// The decoder's file handling, placement, scaling, palette timing and its answers to bad or
// unusual files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "runtime/traps.h"
#include "tests/formats/gif_screen.h"

namespace zarvoni::testing {
namespace {

IndexedPicture smallPicture(int width = 64, int height = 40, int bits = 4) {
    return makePicture(width, height, bits, PictureKind::blocks, 7u);
}

Rgb6 dacOf(const IndexedPicture& p, int i) {
    return {static_cast<std::uint8_t>(p.colours[static_cast<std::size_t>(3 * i)] >> 2),
            static_cast<std::uint8_t>(p.colours[static_cast<std::size_t>(3 * i + 1)] >> 2),
            static_cast<std::uint8_t>(p.colours[static_cast<std::size_t>(3 * i + 2)] >> 2)};
}

bool dacIsBlack(Pc& m, int count) {
    for (int i = 0; i < count; ++i)
        if (m.dac()[static_cast<std::size_t>(i)] != Rgb6{}) return false;
    return true;
}

bool dacHolds(Pc& m, const IndexedPicture& p) {
    for (int i = 0; i < (1 << p.bitsPerPixel); ++i)
        if (m.dac()[static_cast<std::size_t>(i)] != dacOf(p, i)) return false;
    return true;
}

// ---- the file name -----------------------------------------------------------------------

struct NameCase {
    const char* name;
    const char* given;
    const char* stored;  // the file that exists
    const char* opened;  // the caller's string afterwards
};

class GifFileName : public GifTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(GifFileName, GetsGifOnlyWithoutAnyDot) {
    const NameCase& c = GetParam();
    std::filesystem::create_directories(dir.file("d.x"));
    writeGiflibGif(dir.file(c.stored), smallPicture(), false);
    prepareScreen(2);
    std::string name = dir.file(c.given);
    std::int16_t xs = 256, ys = 256;
    EXPECT_EQ(loadGifImage(name, 2, 0, 0, 0, xs, ys), GifResult::drawn);
    EXPECT_EQ(name, dir.file(c.opened));
}

INSTANTIATE_TEST_SUITE_P(Names, GifFileName,
                         ::testing::Values(NameCase{"NoDot", "PIC", "PIC.GIF", "PIC.GIF"},
                                           NameCase{"DotInTheName", "PIC.X", "PIC.X", "PIC.X"},
                                           NameCase{"DotInTheDirectory", "d.x/PIC", "d.x/PIC", "d.x/PIC"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GifTest, MissingFileIsTheSystemsFileNotFoundError) {
    std::string name = dir.file("NOPE");
    std::int16_t xs = -1, ys = -1;
    try {
        loadGifImage(name, 2, 0, 1, 1, xs, ys);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code(), errorCode::fileNotFound);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("NOPE.GIF")));
    EXPECT_EQ(xs, -1);
}

// ---- files it does not accept ------------------------------------------------------------

struct RefusedCase {
    const char* name;
    void (*spoil)(CraftedGif&);
    bool paletteLoaded;  // the colour table had been read before the refusal
};

class RefusedFile : public GifTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, ReturnsTwoAndDrawsNothing) {
    const IndexedPicture picture = smallPicture();
    CraftedGif gif = craftedFor(picture, false, packCodes(lzwCodes(picture.pixels, 4, {})));
    GetParam().spoil(gif);
    const std::string path = dir.file("R.GIF");
    writeFile(path, gif.bytes());
    for (int timing : {0, 1}) {
        SCOPED_TRACE(timing);
        prepareScreen(2);
        const auto before = machine.dac();
        EXPECT_EQ(decode(path, 2, timing), GifResult::notAccepted);
        EXPECT_TRUE(screenMatches(machine, 2, [](int, int) { return -1; }));
        if (!GetParam().paletteLoaded) EXPECT_EQ(machine.dac(), before);
        else if (timing == 0) EXPECT_TRUE(dacHolds(machine, picture));
        else EXPECT_TRUE(dacIsBlack(machine, 16));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    ::testing::Values(RefusedCase{"Gif89a", [](CraftedGif& g) { g.signature = "GIF89a"; }, false},
                      RefusedCase{"NotAGif", [](CraftedGif& g) { g.signature = "PNG\r\n\x1a"; }, false},
                      RefusedCase{"AspectByte", [](CraftedGif& g) { g.aspect = 49; }, false},
                      RefusedCase{"UnknownBlock", [](CraftedGif& g) { g.beforeImage = {'x'}; }, true},
                      RefusedCase{"UnknownBlockAfterAnExtension",
                                  [](CraftedGif& g) { g.beforeImage = {'!', 0xFE, 1, 'a', 0, ';'}; }, true},
                      RefusedCase{"LocalColourTable", [](CraftedGif& g) { g.imageFlags = 0x80; }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GifTest, FileEndingInTheHeaderIsNotAccepted) {
    const std::string path = dir.file("H.GIF");
    writeFile(path, {'G', 'I', 'F', '8', '7', 'a', 10, 0, 10});
    prepareScreen(2);
    EXPECT_EQ(decode(path, 2), GifResult::notAccepted);
}

TEST_F(GifTest, ExtensionBlocksAreSkipped) {
    const IndexedPicture picture = smallPicture();
    CraftedGif gif = craftedFor(picture, false, packCodes(lzwCodes(picture.pixels, 4, {})));
    gif.beforeImage = {'!', 0xF9, 4, 1, 2, 3, 4, 0, '!', 0xFE, 3, 'a', 'b', 'c', 2, 'x', 'y', 0, '!', 0x01, 0};
    const std::string path = dir.file("E.GIF");
    writeFile(path, gif.bytes());
    prepareScreen(2);
    EXPECT_EQ(decode(path, 2), GifResult::drawn);
    EXPECT_TRUE(screenMatches(machine, 2, placedAt(picture, 0, 0)));
}

// ---- placement and scale -----------------------------------------------------------------

struct RangeCase {
    const char* name;
    int gifMode, xOffset, yOffset;
    std::int16_t xScale, yScale;
    GifResult result;
};

class GifRange : public GifTest, public ::testing::WithParamInterface<RangeCase> {};

// The picture is 64 × 40.
TEST_P(GifRange, ScaleAndPlacementLimits) {
    const RangeCase& c = GetParam();
    const std::string path = dir.file("S.GIF");
    writeGiflibGif(path, smallPicture(), false);
    prepareScreen(c.gifMode < 0 || c.gifMode > 4 ? 2 : c.gifMode);
    EXPECT_EQ(decode(path, c.gifMode, 0, c.xOffset, c.yOffset, c.xScale, c.yScale), c.result);
    if (c.result == GifResult::outOfRange) {
        EXPECT_TRUE(
            screenMatches(machine, c.gifMode < 0 || c.gifMode > 4 ? 2 : c.gifMode, [](int, int) { return -1; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, GifRange,
                         ::testing::Values(RangeCase{"ScreenMode5", 5, 0, 0, 256, 256, GifResult::outOfRange},
                                           RangeCase{"ScreenModeMinus1", -1, 0, 0, 256, 256, GifResult::outOfRange},
                                           RangeCase{"XScale1", 2, 0, 0, 1, 256, GifResult::outOfRange},
                                           RangeCase{"XScale2ShowsNoWholePixel", 2, 0, 0, 2, 256,
                                                     GifResult::outOfRange},
                                           RangeCase{"XScale4ShowsOnePixel", 2, 0, 0, 4, 256, GifResult::drawn},
                                           RangeCase{"XScaleNegative", 2, 0, 0, -2, 256, GifResult::outOfRange},
                                           RangeCase{"YScale0", 2, 0, 0, 256, 0, GifResult::outOfRange},
                                           RangeCase{"YScale4095", 2, 0, 0, 256, 4095, GifResult::drawn},
                                           RangeCase{"YScale4096", 2, 0, 0, 256, 4096, GifResult::outOfRange},
                                           RangeCase{"Width2048Pixels", 2, 0, 0, 8192, 256, GifResult::drawn},
                                           RangeCase{"WidthOver2048Pixels", 2, 0, 0, 8193, 256, GifResult::outOfRange},
                                           RangeCase{"RightOfTheScreen", 2, 640, 0, 256, 256, GifResult::outOfRange},
                                           RangeCase{"LastColumnOnly", 2, 639, 0, 256, 256, GifResult::drawn},
                                           RangeCase{"BelowTheScreen", 2, 0, 480, 256, 256, GifResult::outOfRange},
                                           RangeCase{"LeftOfTheScreen", 2, -64, 0, 256, 256, GifResult::outOfRange},
                                           RangeCase{"FirstColumnOnly", 2, -63, 0, 256, 256, GifResult::drawn},
                                           RangeCase{"AboveTheScreen", 2, 0, -40, 256, 256, GifResult::outOfRange},
                                           RangeCase{"LastRowOnly", 2, 0, -39, 256, 256, GifResult::drawn},
                                           RangeCase{"FitEverywhere", 0, 0, 0, -1, -1, GifResult::drawn}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GifTest, FullScreenPictureFittedWithOffsetsOneIsCutAtTheEdges) {
    const IndexedPicture picture = makePicture(640, 480, 4, PictureKind::blocks, 3u);
    const std::string path = dir.file("T.GIF");
    writeGiflibGif(path, picture, false);
    prepareScreen(2);
    EXPECT_EQ(decode(path, 2, 0, 1, 1, -1, -1), GifResult::drawn);
    EXPECT_EQ(lastXScale, 256);
    EXPECT_EQ(lastYScale, 256);
    EXPECT_TRUE(screenMatches(machine, 2, placedAt(picture, 1, 1)));
}

TEST_F(GifTest, FitScalesASmallPictureUpAndWritesTheScalesBack) {
    const IndexedPicture picture = makePicture(320, 240, 4, PictureKind::noise, 4u);
    const std::string path = dir.file("F.GIF");
    writeGiflibGif(path, picture, false);
    prepareScreen(2);
    EXPECT_EQ(decode(path, 2, 0, 0, 0, -1, -1), GifResult::drawn);
    EXPECT_EQ(lastXScale, 512);
    EXPECT_EQ(lastYScale, 512);
    EXPECT_TRUE(screenMatches(machine, 2, [&](int x, int y) { return picture.at(x / 2, y / 2); }));
}

TEST_F(GifTest, FitOfAPictureTooSmallForAScaleIsOutOfRange) {
    const IndexedPicture picture = makePicture(1, 1, 1, PictureKind::noise, 4u);
    const std::string path = dir.file("F.GIF");
    writeGiflibGif(path, picture, false);
    prepareScreen(2);
    EXPECT_EQ(decode(path, 2, 0, 0, 0, -1, 256), GifResult::outOfRange);
    EXPECT_EQ(lastXScale, 32767);
    EXPECT_TRUE(screenMatches(machine, 2, [](int, int) { return -1; }));
}

// No scale fits an empty picture (the fit would divide by zero): refused, nothing drawn.
TEST_F(GifTest, FitOfAPictureWithoutWidthOrHeightIsOutOfRange) {
    for (const auto& [width, height] : {std::pair{0, 10}, std::pair{10, 0}}) {
        SCOPED_TRACE(width);
        const IndexedPicture picture = makePicture(10, 10, 4, PictureKind::noise, 6u);
        CraftedGif gif = craftedFor(picture, false, packCodes(lzwCodes(picture.pixels, 4, {})));
        gif.width = width;
        gif.height = height;
        const std::string path = dir.file("Z.GIF");
        writeFile(path, gif.bytes());
        prepareScreen(2);
        EXPECT_EQ(decode(path, 2, 0, 0, 0, -1, -1), GifResult::outOfRange);
        EXPECT_TRUE(screenMatches(machine, 2, [](int, int) { return -1; }));
    }
}

TEST_F(GifTest, PictureWiderThanTheScreenWithNegativeOffsetSkipsItsLeftColumns) {
    const IndexedPicture picture = makePicture(1000, 50, 4, PictureKind::noise, 5u);
    const std::string path = dir.file("W.GIF");
    writeGiflibGif(path, picture, false);
    prepareScreen(2);
    EXPECT_EQ(decode(path, 2, 0, -100, 3, 256, 256), GifResult::drawn);
    EXPECT_TRUE(screenMatches(machine, 2, placedAt(picture, -100, 3)));
}

struct ScaleCase {
    const char* name;
    std::int16_t xScale, yScale;
    int xDivisor, yDivisor;
};

class GifDoubling : public GifTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(GifDoubling, ScaleOf512RepeatsPixelsOrRows) {
    const ScaleCase& c = GetParam();
    const IndexedPicture picture = makePicture(45, 31, 4, PictureKind::noise, 6u);
    const std::string path = dir.file("D.GIF");
    writeGiflibGif(path, picture, false);
    prepareScreen(2);
    EXPECT_EQ(decode(path, 2, 0, 3, 2, c.xScale, c.yScale), GifResult::drawn);
    EXPECT_TRUE(screenMatches(machine, 2, [&](int x, int y) {
        const int px = (x - 3) / c.xDivisor, py = (y - 2) / c.yDivisor;
        if (x < 3 || y < 2 || px >= picture.width || py >= picture.height) return -1;
        return static_cast<int>(picture.at(px, py));
    }));
}

INSTANTIATE_TEST_SUITE_P(Scales, GifDoubling,
                         ::testing::Values(ScaleCase{"Wide", 512, 256, 2, 1}, ScaleCase{"Tall", 256, 512, 1, 2},
                                           ScaleCase{"Both", 512, 512, 2, 2}, ScaleCase{"FourTimes", 1024, 1024, 4, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GifTest, HalfScaleKeepsEverySecondPixelAndRow) {
    const IndexedPicture picture = makePicture(90, 60, 4, PictureKind::noise, 8u);
    const std::string path = dir.file("H.GIF");
    writeGiflibGif(path, picture, false);
    prepareScreen(2);
    EXPECT_EQ(decode(path, 2, 0, 0, 0, 128, 128), GifResult::drawn);
    // Row r covers screen rows r/2 to (r+1)/2 − 1: only the odd rows reach a screen row.
    EXPECT_TRUE(
        screenMatches(machine, 2, [&](int x, int y) { return x < 45 && y < 30 ? picture.at(2 * x, 2 * y + 1) : -1; }));
}

// ---- interlaced passes -------------------------------------------------------------------

IndexedPicture rowColours(int height) {
    IndexedPicture p;
    p.width = 8;
    p.height = height;
    p.bitsPerPixel = 4;
    p.colours.assign(48, 100);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 8; ++x) p.pixels.push_back(static_cast<std::uint8_t>(y % 15 + 1));
    return p;
}

TEST_F(GifTest, InterlacedRowsArriveInTheFourPasses) {
    const IndexedPicture picture = rowColours(16);
    const std::vector<int> order = {0, 8, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15};
    ASSERT_EQ(storageRowOrder(16, true), order);
    const std::vector<std::uint8_t> stored = pixelsInStorageOrder(picture, true);
    for (int rows : {1, 2, 3, 5, 9, 15}) {
        SCOPED_TRACE(rows);
        // The file breaks off after the first `rows` stored rows.
        LzwOptions o;
        o.endCode = false;
        const std::vector<std::uint8_t> part(stored.begin(), stored.begin() + rows * 8);
        CraftedGif gif = craftedFor(picture, true, packCodes(lzwCodes(part, 4, o)));
        gif.terminator = false;
        const std::string path = dir.file("I.GIF");
        writeFile(path, gif.bytes());
        prepareScreen(2);
        EXPECT_EQ(decode(path, 2), GifResult::badCode);
        const std::vector<int> drawn(order.begin(), order.begin() + rows);
        EXPECT_TRUE(screenMatches(machine, 2, [&](int x, int y) {
            return x < 8 && std::find(drawn.begin(), drawn.end(), y) != drawn.end() ? y % 15 + 1 : -1;
        }));
    }
}

TEST_F(GifTest, InterlacedPictureEndsAfterTheLastRowOfTheFourthPass) {
    const IndexedPicture picture = rowColours(16);
    LzwOptions o;
    o.endCode = false;
    auto codes = lzwCodes(pixelsInStorageOrder(picture, true), 4, o);
    // Whatever follows the last row is never read: here a code the table cannot hold.
    codes.emplace_back(codes.back().second == 12 ? 4095u : (1u << codes.back().second) - 1, codes.back().second);
    writeFile(dir.file("I.GIF"), craftedFor(picture, true, packCodes(codes)).bytes());
    prepareScreen(2);
    EXPECT_EQ(decode(dir.file("I.GIF"), 2), GifResult::drawn);
    EXPECT_TRUE(screenMatches(machine, 2, placedAt(picture, 0, 0)));
}

TEST_F(GifTest, InterlacedPassesWithoutRowsAreSkipped) {
    for (int height : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(height);
        const IndexedPicture picture = rowColours(height);
        writeGiflibGif(dir.file("I.GIF"), picture, true);
        prepareScreen(2);
        EXPECT_EQ(decode(dir.file("I.GIF"), 2), GifResult::drawn);
        EXPECT_TRUE(screenMatches(machine, 2, placedAt(picture, 0, 0)));
    }
}

// ---- damaged compressed data -------------------------------------------------------------

TEST_F(GifTest, CodeBeyondTheNextFreeEntryStopsWithFiveAndKeepsTheRowsDrawn) {
    const IndexedPicture picture = smallPicture(32, 20);
    const std::vector<std::uint8_t> firstRows(picture.pixels.begin(), picture.pixels.begin() + 32 * 10);
    auto codes = lzwCodes(firstRows, 4, {});
    // The end code's place and size, taken by a code far beyond the table.
    const int size = codes.back().second;
    ASSERT_GT((1u << size) - 1, 16u + 2u + codes.size());
    codes.back().first = (1u << size) - 1;
    for (int timing : {0, 1}) {
        SCOPED_TRACE(timing);
        writeFile(dir.file("B.GIF"), craftedFor(picture, false, packCodes(codes)).bytes());
        prepareScreen(2);
        EXPECT_EQ(decode(dir.file("B.GIF"), 2, timing), GifResult::badCode);
        EXPECT_TRUE(screenMatches(machine, 2, [&](int x, int y) { return x < 32 && y < 10 ? picture.at(x, y) : -1; }));
        if (timing == 1) EXPECT_TRUE(dacIsBlack(machine, 16));
        else EXPECT_TRUE(dacHolds(machine, picture));
    }
}

struct StreamFault {
    const char* name;
    std::vector<std::pair<unsigned, int>> codes;  // 4-bit pixels: clear 16, end 17, first free 18
    std::uint8_t minimumCodeSize;
};

class DamagedStream : public GifTest, public ::testing::WithParamInterface<StreamFault> {};

TEST_P(DamagedStream, EndsWithFiveWithoutWritingOutsideTheScreen) {
    // Wide enough that no row is ever complete.
    const IndexedPicture picture = smallPicture(40, 4);
    CraftedGif gif = craftedFor(picture, false, packCodes(GetParam().codes));
    gif.minimumCodeSize = GetParam().minimumCodeSize;
    writeFile(dir.file("X.GIF"), gif.bytes());
    prepareScreen(2);
    EXPECT_EQ(decode(dir.file("X.GIF"), 2), GifResult::badCode);
    EXPECT_TRUE(screenMatches(machine, 2, [](int, int) { return -1; }));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DamagedStream,
    ::testing::Values(
        // After a clear the table is empty: a code naming an entry is wrong, even the next free one.
        StreamFault{"ClearThenNextFreeCode", {{16, 5}, {18, 5}, {17, 5}}, 4},
        StreamFault{"ClearThenCodeBeyondTheTable", {{16, 5}, {30, 5}, {17, 5}}, 4},
        StreamFault{"CodeBeyondNextFree", {{16, 5}, {3, 5}, {19, 5}, {17, 5}}, 4},
        StreamFault{"NoEndCodeBeforeTheFileEnds", {{16, 5}, {3, 5}, {4, 5}}, 4},
        StreamFault{"MinimumCodeSizeZero", {{1, 1}, {0, 1}, {2, 2}}, 0},
        StreamFault{"MinimumCodeSizeTwelve", {{4096, 13}, {0, 13}, {4097, 13}}, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GifTest, PictureWiderThanTheRowBufferIsRefusedWithFive) {
    for (int width : {1025, 1026}) {
        SCOPED_TRACE(width);
        const IndexedPicture picture = makePicture(width, 2, 4, PictureKind::noise, 9u);
        writeGiflibGif(dir.file("W.GIF"), picture, false);
        prepareScreen(2);
        const GifResult r = decode(dir.file("W.GIF"), 2);
        if (width <= kGifRowBufferSize) {
            EXPECT_EQ(r, GifResult::drawn);
            EXPECT_TRUE(screenMatches(machine, 2, placedAt(picture, 0, 0)));
        } else {
            EXPECT_EQ(r, GifResult::badCode);
            EXPECT_TRUE(screenMatches(machine, 2, [](int, int) { return -1; }));
        }
    }
}

TEST_F(GifTest, FileCutShortKeepsTheRowsDecodedBeforeIt) {
    const IndexedPicture picture = makePicture(64, 40, 4, PictureKind::noise, 10u);
    writeGiflibGif(dir.file("C.GIF"), picture, false);
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(dir.file("C.GIF"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes.resize(bytes.size() / 2);
    writeFile(dir.file("C.GIF"), bytes);
    prepareScreen(2);
    EXPECT_EQ(decode(dir.file("C.GIF"), 2), GifResult::badCode);
    auto rowDrawn = [&](int y) {
        for (int x = 0; x < 64; ++x)
            if (screenPixel(machine, 2, x, y) != picture.at(x, y)) return false;
        return true;
    };
    int complete = 0;
    while (complete < 40 && rowDrawn(complete)) ++complete;
    EXPECT_GT(complete, 5);
    EXPECT_LT(complete, 40);
    EXPECT_TRUE(
        screenMatches(machine, 2, [&](int x, int y) { return x < 64 && y < complete ? picture.at(x, y) : -1; }));
}

// With 8 bits per pixel and 2-bit codes, codes from 6 up are table entries, not pixels of
// their own number: clear, 1, 2 (makes entry 6 = 1 2), 6, 6, end are the pixels 1 2 1 2 1 2.
TEST_F(GifTest, CodesAboveTheCodeSizeAreTableEntriesWhateverTheColourTable) {
    IndexedPicture picture = makePicture(3, 2, 8, PictureKind::noise, 1u);
    // 3-bit codes from the fourth on
    CraftedGif gif = craftedFor(picture, false, packCodes({{4, 3}, {1, 3}, {2, 3}, {6, 3}, {6, 4}, {5, 4}}));
    gif.minimumCodeSize = 2;
    writeFile(dir.file("Q.GIF"), gif.bytes());
    prepareScreen(0);
    EXPECT_EQ(decode(dir.file("Q.GIF"), 0), GifResult::drawn);
    EXPECT_EQ(giflibDecode(dir.file("Q.GIF")).pixels, (std::vector<std::uint8_t>{1, 2, 1, 2, 1, 2}));
    EXPECT_TRUE(screenMatches(
        machine, 0, [](int x, int y) { return y < 2 && x < 3 ? std::array{1, 2, 1, 2, 1, 2}[y * 3 + x] : -1; }));
}

// giflib refuses a minimum code size of 1; the format's rules still decode it (clear code 2).
TEST_F(GifTest, OneBitMinimumCodeSizeDecodes) {
    const IndexedPicture picture = makePicture(50, 20, 1, PictureKind::noise, 11u);
    CraftedGif gif = craftedFor(picture, false, packCodes(lzwCodes(picture.pixels, 1, {})));
    gif.minimumCodeSize = 1;
    writeFile(dir.file("O.GIF"), gif.bytes());
    prepareScreen(2);
    EXPECT_EQ(decode(dir.file("O.GIF"), 2), GifResult::drawn);
    EXPECT_TRUE(screenMatches(machine, 2, placedAt(picture, 0, 0)));
}

// ---- palette ------------------------------------------------------------------------------

struct TimingCase {
    const char* name;
    int timing;
    bool colouredWhileDrawing, colouredAfterwards;
};

class PaletteTiming : public GifTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(PaletteTiming, ColoursWhileAndAfterDrawing) {
    const TimingCase& c = GetParam();
    const IndexedPicture picture = smallPicture();
    writeGiflibGif(dir.file("P.GIF"), picture, false);
    prepareScreen(2);
    bool colouredWhileDrawing = false, blackWhileDrawing = false;
    // Runs at the decoder's first boundary between steps, when the first row is on the screen.
    backend.call([&] {
        colouredWhileDrawing = dacHolds(machine, picture);
        blackWhileDrawing = dacIsBlack(machine, 16);
        EXPECT_EQ(screenPixel(machine, 2, 0, 0), picture.at(0, 0));
    });
    EXPECT_EQ(decode(dir.file("P.GIF"), 2, c.timing), GifResult::drawn);
    EXPECT_TRUE(backend.scriptDone());
    EXPECT_EQ(colouredWhileDrawing, c.colouredWhileDrawing);
    EXPECT_EQ(blackWhileDrawing, !c.colouredWhileDrawing);
    EXPECT_EQ(dacHolds(machine, picture), c.colouredAfterwards);
    EXPECT_EQ(dacIsBlack(machine, 16), !c.colouredAfterwards);
    EXPECT_TRUE(screenMatches(machine, 2, placedAt(picture, 0, 0)));
}

INSTANTIATE_TEST_SUITE_P(Timings, PaletteTiming,
                         ::testing::Values(TimingCase{"ColoursAtOnce", 0, true, true},
                                           TimingCase{"ColoursAfterDrawing", 1, false, true},
                                           TimingCase{"BlackWithTwo", 2, false, false},
                                           TimingCase{"BlackWithMinusOne", -1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GifTest, PictureWithoutColourTableLeavesThePaletteAlone) {
    const IndexedPicture picture = smallPicture();
    CraftedGif gif = craftedFor(picture, false, packCodes(lzwCodes(picture.pixels, 4, {})));
    gif.globalTable = false;
    writeFile(dir.file("N.GIF"), gif.bytes());
    for (int timing : {0, 1, 2}) {
        prepareScreen(2);
        const auto before = machine.dac();
        EXPECT_EQ(decode(dir.file("N.GIF"), 2, timing), GifResult::drawn);
        EXPECT_EQ(machine.dac(), before);
        EXPECT_TRUE(screenMatches(machine, 2, placedAt(picture, 0, 0)));
    }
}

struct RegisterCase {
    std::uint8_t r, g, b;
    std::uint8_t value;  // rgbRGB
};

TEST_F(GifTest, PaletteRegistersTakeTheTwoTopBitsOfEachComponent) {
    // clang-format off
    const std::vector<RegisterCase> cases = {
        {0x00, 0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0x3F}, {0x80, 0x00, 0x00, 0x04}, {0x40, 0x00, 0x00, 0x20},
        {0x00, 0x80, 0x00, 0x02}, {0x00, 0x40, 0x00, 0x10}, {0x00, 0x00, 0x80, 0x01}, {0x00, 0x00, 0x40, 0x08},
        {0x3F, 0x3F, 0x3F, 0x00}, {0xC0, 0x7F, 0xBF, 0x24 | 0x10 | 0x01}, {0xAA, 0x55, 0x00, 0x04 | 0x10},
    };
    // clang-format on
    std::vector<std::uint8_t> table;
    for (const auto& c : cases) table.insert(table.end(), {c.r, c.g, c.b});
    machine.setVideoMode(VideoMode::graphics320x200x16);
    const auto dac = machine.dac();
    loadPalette(table, static_cast<int>(cases.size()), false);
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(machine.paletteRegisters()[i], cases[i].value) << i;
    EXPECT_EQ(machine.dac(), dac);
}

TEST_F(GifTest, DacTakesTheTopSixBitsOfColoursZeroToNMinusOne) {
    machine.setVideoMode(VideoMode::graphics640x480x16);
    const auto before = machine.dac();
    const std::vector<std::uint8_t> table = {0xFF, 0x80, 0x03, 0x04, 0x7F, 0xFC};
    loadPalette(table, 2, true);
    EXPECT_EQ(machine.dac()[0], (Rgb6{63, 32, 0}));
    EXPECT_EQ(machine.dac()[1], (Rgb6{1, 31, 63}));
    for (std::size_t i = 2; i < 256; ++i) EXPECT_EQ(machine.dac()[i], before[i]);
}

TEST_F(GifTest, SixteenColourLayoutsWithBiosPaletteSetTheRegistersFromTheFile) {
    const IndexedPicture picture = makePicture(30, 20, 8, PictureKind::noise, 12u);
    writeGiflibGif(dir.file("E.GIF"), picture, false);
    for (int mode : {3, 4}) {
        SCOPED_TRACE(mode);
        prepareScreen(mode);
        const auto dac = machine.dac();
        EXPECT_EQ(decode(dir.file("E.GIF"), mode), GifResult::drawn);
        EXPECT_EQ(machine.dac(), dac);
        for (int i = 0; i < 16; ++i) {
            const std::uint8_t r = picture.colours[static_cast<std::size_t>(3 * i)],
                               g = picture.colours[static_cast<std::size_t>(3 * i + 1)],
                               b = picture.colours[static_cast<std::size_t>(3 * i + 2)];
            const int want = (r >> 7) << 2 | ((r >> 6) & 1) << 5 | (g >> 7) << 1 | ((g >> 6) & 1) << 4 | (b >> 7) |
                             ((b >> 6) & 1) << 3;
            EXPECT_EQ(machine.paletteRegisters()[static_cast<std::size_t>(i)], want) << i;
        }
        EXPECT_TRUE(screenMatches(machine, mode, placedAt(picture, 0, 0)));
    }
}

// ---- the rest of the machine --------------------------------------------------------------

TEST_F(GifTest, RowWriterSettingsOutliveTheDecode) {
    writeGiflibGif(dir.file("M.GIF"), smallPicture(), false);
    prepareScreen(3);
    ASSERT_EQ(decode(dir.file("M.GIF"), 3), GifResult::drawn);
    EXPECT_EQ(selectedRowWriter(), RowLayout::planar16);
    EXPECT_EQ(bytesPerLineSetting(), 40);
    prepareScreen(0);
    ASSERT_EQ(decode(dir.file("M.GIF"), 0), GifResult::drawn);
    EXPECT_EQ(selectedRowWriter(), RowLayout::linear256);
    EXPECT_EQ(bytesPerLineSetting(), 40);  // the linear layout has its own fixed 320
    EXPECT_EQ(machine.mapMask(), 0x0F);
    EXPECT_EQ(machine.bitMask(), 0xFF);
}

TEST_F(GifTest, LatchedEventsRunWhileThePictureIsDecoded) {
    writeGiflibGif(dir.file("V.GIF"), smallPicture(), false);
    prepareScreen(2);
    int ran = 0;
    onTrap(Trap::f2, [&] { ++ran; });
    setTrapState(Trap::f2, TrapState::on);
    machine.pressKey(0, 0x3C);
    EXPECT_EQ(decode(dir.file("V.GIF"), 2), GifResult::drawn);
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace zarvoni::testing
