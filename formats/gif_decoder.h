// The GIF decoder: one GIF87a picture from a file, straight into video memory, scaled and
// placed as the caller asks, with its colour table loaded into the DAC or the palette
// registers. Accepts a single image with a global colour table (or none); extension blocks
// are skipped. It never shows a message: the result code says what happened.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace zarvoni {

enum class GifResult : std::int16_t {
    drawn = 0,
    notAccepted = 2,  // signature, aspect byte, block introducer, local colour table
    outOfRange = 4,   // screen mode, scale or placement
    badCode = 5,      // the compressed data broke off or held a code it cannot hold
};

// How a pixel row is stored in video memory.
enum class RowLayout : std::uint8_t {
    linear256 = 0,  // one byte a pixel, 320 bytes a line
    planar256 = 1,  // four planes, four neighbouring pixels at one address
    planar16 = 2,   // four bit planes, eight pixels a byte, leftmost in the top bit
};

struct GifScreenLayout {
    int width_px = 0;
    int height_px = 0;
    RowLayout layout = RowLayout::linear256;
    int bytesPerLine = 0;
    bool paletteThroughDac = true;  // else the 16 palette registers through the video BIOS
};

// The layouts loadGifImage knows, by its screenMode argument.
inline constexpr std::array<GifScreenLayout, 5> gifScreenMode = {{
    //  screen        row layout            bytes  palette
    {320, 200, RowLayout::linear256, 320, true},
    {360, 480, RowLayout::planar256, 90, true},
    {640, 480, RowLayout::planar16, 80, true},
    {320, 200, RowLayout::planar16, 40, false},
    {640, 350, RowLayout::planar16, 80, false},
}};

// The row buffer holds one image row; wider pictures are refused (badCode, nothing drawn).
inline constexpr int kGifRowBufferSize = 1025;
// A scaled row for the resampler: 2,048 screen pixels.
inline constexpr int kGifScaledRowSize = 2048;
inline constexpr int kGifChunkSize = 10'000;

// Draws the picture in fileName (".GIF" is appended to the caller's string when it holds no
// "." at all). paletteTiming 0: colours set as soon as the table is read; 1: black while
// drawing, the real colours after a good decode; anything else: black. The scales are in
// 1/256 of a screen pixel; −1 asks for the scale that fits the screen, which is written back.
// A missing or unreadable file throws RuntimeError, for the program's error trap.
GifResult loadGifImage(std::string& fileName, std::int16_t screenMode, std::int16_t paletteTiming, std::int16_t xOffset,
                       std::int16_t yOffset, std::int16_t& xScale, std::int16_t& yScale);

// Colours 0 to count − 1 from a table of red, green, blue bytes (0..255): through the DAC
// ports as 6-bit values, or into the palette registers as rgbRGB from the two top bits.
void loadPalette(std::span<const std::uint8_t> colourTable, int count, bool useDac);

// The row writer's settings; they outlive a decode. At start: linear256, 90 bytes a line.
void selectRowWriter(RowLayout layout);
void setBytesPerLine(std::int16_t bytes);
RowLayout selectedRowWriter();
std::int16_t bytesPerLineSetting();

// Writes count pixels, row[firstIndex] onwards, to screen row y from column x in the selected
// layout. Pixels that the row does not hold are not written; addresses wrap within the
// 64 KB video segment, as a segment offset does.
void writePixelRow(std::int16_t firstIndex, std::span<const std::uint16_t> row, std::int16_t x, std::int16_t y,
                   std::int16_t count);

// Nearest-neighbour scaling of sourceCount pixels by step (8.8 fixed point: source pixels
// per target pixel). Target entries are the low bytes of their source pixels. Stops when the
// source is used up or the target is full; returns the number of target entries written.
int resampleRow(std::span<const std::uint16_t> source, std::span<std::uint16_t> target, int sourceCount,
                std::uint16_t step);

}  // namespace zarvoni
