// GIF87a files for the decoder's tests, written by giflib or crafted byte by byte, and the
// reference decode of a file by giflib.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_files.h"

namespace zarvoni::testing {

struct IndexedPicture {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 8;
    std::vector<std::uint8_t> pixels;   // row by row, top first
    std::vector<std::uint8_t> colours;  // 3 × 2^bitsPerPixel: red, green, blue
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

enum class PictureKind : std::uint8_t {
    noise,    // every pixel random: the table fills fast, giflib clears mid-stream
    blocks,   // random rectangles: long runs, long chains
    stripes,  // diagonal stripes of every colour
    solid,    // one colour: the longest chains there are
};

IndexedPicture makePicture(int width, int height, int bitsPerPixel, PictureKind kind, unsigned seed);

// The rows in the order a file stores them: as they are, or in the four interlaced passes.
std::vector<int> storageRowOrder(int height, bool interlaced);
std::vector<std::uint8_t> pixelsInStorageOrder(const IndexedPicture& picture, bool interlaced);

// Written by giflib in GIF87a mode, with a global colour table.
void writeGiflibGif(const std::string& path, const IndexedPicture& picture, bool interlaced, int left = 0, int top = 0);

// What giflib makes of a file (interlaced pictures put back in order). Empty pixels when
// giflib refuses it.
IndexedPicture giflibDecode(const std::string& path);

// A stream of codes for crafted files.
struct LzwOptions {
    bool initialClear = true;
    int clearEveryCodes = 0;     // > 0: a clear code after every so many codes
    bool deferredClear = false;  // a full table stays full; otherwise clear when it fills
    bool endCode = true;
};
// Codes with their sizes in bits, as an encoder would emit them for the pixels.
std::vector<std::pair<unsigned, int>> lzwCodes(const std::vector<std::uint8_t>& pixels, int minimumCodeSize,
                                               const LzwOptions& options);
// Packs codes least significant bit first.
std::vector<std::uint8_t> packCodes(const std::vector<std::pair<unsigned, int>>& codes);

// The pieces of a crafted file; every field can be made wrong on purpose.
struct CraftedGif {
    std::string signature = "GIF87a";
    int screenWidth = 0, screenHeight = 0;
    bool globalTable = true;
    int bitsPerPixel = 8;
    std::uint8_t aspect = 0;
    std::vector<std::uint8_t> colours;      // written as they are (3 × 2^bitsPerPixel for a valid file)
    std::vector<std::uint8_t> beforeImage;  // extension blocks or anything else
    int left = 0, top = 0, width = 0, height = 0;
    std::uint8_t imageFlags = 0;  // 0x40 interlaced, 0x80 local colour table
    std::uint8_t minimumCodeSize = 8;
    std::vector<std::uint8_t> data;  // the packed codes, cut into sub-blocks when written
    bool terminator = true;          // zero-length block and trailer
    std::vector<std::uint8_t> bytes() const;
};
// A crafted file for a picture and a code stream.
CraftedGif craftedFor(const IndexedPicture& picture, bool interlaced, const std::vector<std::uint8_t>& data);

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace zarvoni::testing
