#include "icon_file.h"

#include "asset_error.h"
#include "asset_table.h"
#include "colours.h"

namespace assets {
namespace {

class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void u8(unsigned value) { out_.push_back(static_cast<std::uint8_t>(value)); }
    void u16(unsigned value) {
        u8(value & 0xFF);
        u8((value >> 8) & 0xFF);
    }
    void u32(std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }

private:
    std::vector<std::uint8_t>& out_;
};

constexpr unsigned bitmapInfoHeader_bytes = 40;
constexpr unsigned colourTable_bytes = 16 * 4;
constexpr unsigned xorBitmap_bytes = 32 * 16;
constexpr unsigned andMask_bytes = 32 * 4;
constexpr unsigned imageOffset_bytes = 6 + 16;

}  // namespace

std::vector<std::uint8_t> encodeIconFile(const IndexedImage& art) {
    if (art.width_px != iconSize_px || art.height_px != iconSize_px) {
        throw AssetError("icon art must be 32 x 32");
    }
    std::vector<std::uint8_t> out;
    out.reserve(iconFileSize_bytes);
    LittleEndianWriter w(out);

    // Icon directory with its single entry.
    w.u16(0);
    w.u16(1);
    w.u16(1);
    w.u8(iconSize_px);
    w.u8(iconSize_px);
    w.u8(16);
    w.u8(0);
    w.u16(1);
    w.u16(4);
    w.u32(bitmapInfoHeader_bytes + colourTable_bytes + xorBitmap_bytes + andMask_bytes);
    w.u32(imageOffset_bytes);

    // The bitmap is twice as high as the icon: colour bitmap plus mask.
    w.u32(bitmapInfoHeader_bytes);
    w.u32(iconSize_px);
    w.u32(2 * iconSize_px);
    w.u16(1);
    w.u16(4);
    w.u32(0);
    w.u32(xorBitmap_bytes + andMask_bytes);
    w.u32(0);
    w.u32(0);
    w.u32(16);
    w.u32(0);

    for (int index = 0; index < 16; ++index) {
        const Rgb6 colour = standardColours[iconColourMap[index]];
        w.u8(to8Bit(colour.blue));
        w.u8(to8Bit(colour.green));
        w.u8(to8Bit(colour.red));
        w.u8(0);
    }

    for (int row = iconSize_px - 1; row >= 0; --row) {
        for (int x = 0; x < iconSize_px; x += 2) {
            const int left = iconIndexForColour[art.at(x, row)];
            const int right = iconIndexForColour[art.at(x + 1, row)];
            if (left < 0 || right < 0) {
                throw AssetError("icon art uses a colour no icon index reaches");
            }
            w.u8(static_cast<unsigned>(left << 4 | right));
        }
    }

    // Fully opaque: the game ignores the mask and shows the black background too.
    out.insert(out.end(), andMask_bytes, 0);

    if (out.size() != static_cast<std::size_t>(iconFileSize_bytes)) {
        throw AssetError("internal: icon file has the wrong size");
    }
    return out;
}

}  // namespace assets
