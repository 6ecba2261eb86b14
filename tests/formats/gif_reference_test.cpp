// The decoder against giflib: files written by giflib or crafted here, decoded by both, every
// pixel of the emulated screen compared with giflib's picture.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/formats/gif_screen.h"

namespace zarvoni::testing {
namespace {

struct ReferenceCase {
    const char* name;
    int width, height, bitsPerPixel;
    PictureKind kind;
    bool interlaced;
    int gifMode;
    int left, top;  // the image position stored in the file
};

std::vector<ReferenceCase> referenceCases() {
    std::vector<ReferenceCase> cases = {
        {"TitleSized16Colours", 640, 480, 4, PictureKind::blocks, false, 2, 0, 0},
        {"TitleSizedNoise256", 640, 480, 8, PictureKind::noise, false, 2, 0, 0},
        {"TitleSizedInterlaced", 640, 480, 4, PictureKind::stripes, true, 2, 0, 0},
        {"Ega350Lines", 640, 350, 4, PictureKind::blocks, true, 4, 0, 0},
        {"Ega320", 319, 199, 4, PictureKind::noise, false, 3, 1, 1},
        {"Planar360", 359, 61, 8, PictureKind::noise, false, 1, 1, 3},
        {"Planar360Interlaced", 17, 33, 6, PictureKind::stripes, true, 1, 342, 400},
        {"Linear320", 320, 200, 8, PictureKind::noise, true, 0, 0, 0},
        {"OneByOne", 1, 1, 1, PictureKind::noise, false, 2, 639, 479},
        {"OnePixelColumn", 1, 97, 2, PictureKind::noise, true, 2, 5, 3},
        {"OnePixelRow", 613, 1, 3, PictureKind::noise, false, 2, 13, 0},
    };
    // Every depth from 1 to 8 bits, odd widths, both row orders, on a planar and a linear screen.
    static const char* names[2][2][8] = {
        {{"Planar1", "Planar2", "Planar3", "Planar4", "Planar5", "Planar6", "Planar7", "Planar8"},
         {"Planar1Interlaced", "Planar2Interlaced", "Planar3Interlaced", "Planar4Interlaced", "Planar5Interlaced",
          "Planar6Interlaced", "Planar7Interlaced", "Planar8Interlaced"}},
        {{"Linear1", "Linear2", "Linear3", "Linear4", "Linear5", "Linear6", "Linear7", "Linear8"},
         {"Linear1Interlaced", "Linear2Interlaced", "Linear3Interlaced", "Linear4Interlaced", "Linear5Interlaced",
          "Linear6Interlaced", "Linear7Interlaced", "Linear8Interlaced"}}};
    for (int bits = 1; bits <= 8; ++bits)
        for (int interlaced = 0; interlaced < 2; ++interlaced) {
            cases.push_back({names[0][interlaced][bits - 1], 3 + 38 * bits, 5 + 4 * bits, bits,
                             bits % 2 ? PictureKind::noise : PictureKind::blocks, interlaced == 1, 2, bits, 2 * bits});
            cases.push_back({names[1][interlaced][bits - 1], 7 + 10 * bits, 9 + 3 * bits, bits, PictureKind::noise,
                             interlaced == 1, 0, 3 * bits, bits});
        }
    return cases;
}

class GiflibFiles : public GifTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(GiflibFiles, EveryPixelAsGiflibDecodesIt) {
    const ReferenceCase& c = GetParam();
    const IndexedPicture picture = makePicture(c.width, c.height, c.bitsPerPixel, c.kind, 1234u + c.width);
    const std::string path = dir.file("P.GIF");
    writeGiflibGif(path, picture, c.interlaced, c.left, c.top);
    const IndexedPicture reference = giflibDecode(path);
    ASSERT_EQ(reference.pixels, picture.pixels);

    prepareScreen(c.gifMode);
    ASSERT_EQ(decode(path, c.gifMode), GifResult::drawn);
    EXPECT_TRUE(screenMatches(machine, c.gifMode, placedAt(reference, c.left, c.top)));
    if (gifScreenMode[static_cast<std::size_t>(c.gifMode)].paletteThroughDac)
        for (int i = 0; i < (1 << c.bitsPerPixel); ++i) {
            const Rgb6 want{static_cast<std::uint8_t>(reference.colours[static_cast<std::size_t>(3 * i)] >> 2),
                            static_cast<std::uint8_t>(reference.colours[static_cast<std::size_t>(3 * i + 1)] >> 2),
                            static_cast<std::uint8_t>(reference.colours[static_cast<std::size_t>(3 * i + 2)] >> 2)};
            EXPECT_EQ(machine.dac()[static_cast<std::size_t>(i)], want) << "colour " << i;
        }
}

INSTANTIATE_TEST_SUITE_P(Pictures, GiflibFiles, ::testing::ValuesIn(referenceCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Code streams that giflib's encoder never writes, decoded by giflib as the reference.
struct StreamCase {
    const char* name;
    int width, height, bitsPerPixel;
    PictureKind kind;
    bool interlaced;
    LzwOptions options;
};

class CraftedStreams : public GifTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(CraftedStreams, EveryPixelAsGiflibDecodesIt) {
    const StreamCase& c = GetParam();
    const IndexedPicture picture = makePicture(c.width, c.height, c.bitsPerPixel, c.kind, 99u + c.width);
    const int codeSize = std::max(2, c.bitsPerPixel);
    const auto codes = lzwCodes(pixelsInStorageOrder(picture, c.interlaced), codeSize, c.options);
    const std::string path = dir.file("C.GIF");
    writeFile(path, craftedFor(picture, c.interlaced, packCodes(codes)).bytes());
    const IndexedPicture reference = giflibDecode(path);
    ASSERT_EQ(reference.pixels, picture.pixels) << "giflib reads the crafted stream differently";

    prepareScreen(2);
    ASSERT_EQ(decode(path, 2), GifResult::drawn);
    EXPECT_TRUE(screenMatches(machine, 2, placedAt(reference, 0, 0)));
}

LzwOptions clearEvery(int codes) {
    LzwOptions o;
    o.clearEveryCodes = codes;
    return o;
}
LzwOptions deferred() {
    LzwOptions o;
    o.deferredClear = true;
    return o;
}
LzwOptions noInitialClear() {
    LzwOptions o;
    o.initialClear = false;
    return o;
}
LzwOptions deferredAndClearEvery(int codes) {
    LzwOptions o = deferred();
    o.clearEveryCodes = codes;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, CraftedStreams,
    ::testing::Values(StreamCase{"ClearAfterEveryCode", 61, 17, 4, PictureKind::noise, false, clearEvery(1)},
                      StreamCase{"ClearEvery7Codes", 200, 40, 8, PictureKind::noise, false, clearEvery(7)},
                      StreamCase{"ClearEvery300Codes", 333, 90, 3, PictureKind::blocks, true, clearEvery(300)},
                      StreamCase{"ClearJustBeforeTheSizeGrows", 240, 30, 4, PictureKind::noise, false, clearEvery(240)},
                      StreamCase{"DeferredClear8Bits", 400, 200, 8, PictureKind::noise, false, deferred()},
                      StreamCase{"DeferredClear2Bits", 640, 480, 2, PictureKind::noise, true, deferred()},
                      StreamCase{"DeferredClearThenClear", 500, 160, 6, PictureKind::noise, false,
                                 deferredAndClearEvery(9000)},
                      StreamCase{"NoClearAtTheStart", 77, 50, 5, PictureKind::stripes, false, noInitialClear()},
                      StreamCase{"OneBitPicture", 639, 101, 1, PictureKind::noise, false, clearEvery(1000)}),
    [](const auto& info) { return std::string(info.param.name); });

// A colour table larger than the code size needs, as encoders write it that keep the whole
// palette and compress with the bits the picture's few colours take: giflib's own files with
// the table widened after writing, and crafted streams. The code size decides what a pixel is.
struct SmallCodeCase {
    const char* name;
    int tableBits, codeBits;
    bool byGiflib;
    bool interlaced;
    PictureKind kind;
    LzwOptions options;  // for the crafted ones
};

class SmallCodeSize : public GifTest, public ::testing::WithParamInterface<SmallCodeCase> {};

// The file with its global colour table widened to `bits`: the new entries are colours no
// pixel uses.
std::vector<std::uint8_t> widenedColourTable(std::vector<std::uint8_t> file, int bits) {
    const int oldBits = (file[10] & 7) + 1;
    file[10] = static_cast<std::uint8_t>((file[10] & ~7) | (bits - 1));
    const std::size_t end = 13 + 3 * (std::size_t{1} << oldBits);
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(end),
                3 * ((std::size_t{1} << bits) - (std::size_t{1} << oldBits)), 0xA5);
    return file;
}

TEST_P(SmallCodeSize, EveryPixelAsGiflibDecodesIt) {
    const SmallCodeCase& c = GetParam();
    IndexedPicture picture =
        makePicture(97, 61, c.codeBits, c.kind, 7u + static_cast<unsigned>(c.tableBits * 10 + c.codeBits));
    const std::string path = dir.file("S.GIF");
    if (c.byGiflib) {
        writeGiflibGif(path, picture, c.interlaced);
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes[13 + 3 * (1 << c.codeBits) + 10], c.codeBits) << "giflib's code size";
        writeFile(path, widenedColourTable(bytes, c.tableBits));
    } else {
        const auto codes = lzwCodes(pixelsInStorageOrder(picture, c.interlaced), c.codeBits, c.options);
        picture.bitsPerPixel = c.tableBits;
        picture.colours.resize(3 * (std::size_t{1} << c.tableBits), 0xA5);
        CraftedGif gif = craftedFor(picture, c.interlaced, packCodes(codes));
        gif.minimumCodeSize = static_cast<std::uint8_t>(c.codeBits);
        writeFile(path, gif.bytes());
    }
    const IndexedPicture reference = giflibDecode(path);
    ASSERT_EQ(reference.bitsPerPixel, c.tableBits);
    ASSERT_EQ(reference.pixels, picture.pixels);

    prepareScreen(0);
    ASSERT_EQ(decode(path, 0), GifResult::drawn);
    EXPECT_TRUE(screenMatches(machine, 0, placedAt(reference, 0, 0)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SmallCodeSize,
    ::testing::Values(
        SmallCodeCase{"Giflib6BitsIn7BitTable", 7, 6, true, false, PictureKind::noise, {}},
        SmallCodeCase{"Giflib6BitsIn8BitTable", 8, 6, true, true, PictureKind::blocks, {}},
        SmallCodeCase{"Giflib2BitsIn8BitTable", 8, 2, true, false, PictureKind::noise, {}},
        SmallCodeCase{"Giflib3BitsIn5BitTable", 5, 3, true, true, PictureKind::stripes, {}},
        SmallCodeCase{"Crafted4BitsIn8BitTableDeferredClear", 8, 4, false, false, PictureKind::noise, deferred()},
        SmallCodeCase{"Crafted5BitsIn7BitTableClearEvery50", 7, 5, false, true, PictureKind::noise, clearEvery(50)},
        SmallCodeCase{"Crafted2BitsIn3BitTable", 3, 2, false, false, PictureKind::blocks, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A regular pattern builds strings longer than the original's 1,025-entry pixel stack. With
// the table full and no clear code, the decoder copies strings from the pixels it keeps for
// the first 4 M pixels and walks the table for the rest.
TEST_F(GifTest, StringsLongerThanAThousandPixelsDecode) {
    IndexedPicture picture;
    picture.width = 1024;
    picture.height = 8192;
    picture.bitsPerPixel = 1;
    picture.colours = {0, 0, 0, 255, 255, 255};
    picture.pixels.assign(1024 * 8192, 1);
    for (std::size_t i = 0; i < picture.pixels.size(); i += 2) picture.pixels[i] = 0;
    const std::string path = dir.file("L.GIF");
    writeFile(path, craftedFor(picture, false, packCodes(lzwCodes(picture.pixels, 2, deferred()))).bytes());
    ASSERT_EQ(giflibDecode(path).pixels, picture.pixels);

    prepareScreen(2);
    // 1/32 of the height, so that every row is decoded before the screen's bottom.
    ASSERT_EQ(decode(path, 2, 0, 0, 0, 256, 8), GifResult::drawn);
    EXPECT_TRUE(screenMatches(machine, 2, [](int x, int y) { return y < 256 ? x % 2 : -1; }));
}

}  // namespace
}  // namespace zarvoni::testing
