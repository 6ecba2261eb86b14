#include "gif_file.h"

#include <gif_lib.h>

#include <array>
#include <memory>
#include <string>

#include "asset_error.h"
#include "colours.h"

namespace assets {
namespace {

int appendToBuffer(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

AssetError gifError(const char* step, int code) {
    const char* text = GifErrorString(code);
    return AssetError(std::string("GIF encoder: ") + step + " failed: " + (text ? text : "unknown error"));
}

struct ColourMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The colour resolution field tells viewers how many bits per primary the
// picture was made with: the VGA DAC has six.
constexpr int dacBitsPerPrimary = 6;

}  // namespace

std::vector<std::uint8_t> encodeGifFile(const IndexedImage& picture) {
    std::array<GifColorType, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i].Red = to8Bit(standardColours[i].red);
        colours[i].Green = to8Bit(standardColours[i].green);
        colours[i].Blue = to8Bit(standardColours[i].blue);
    }
    std::unique_ptr<ColorMapObject, ColourMapDeleter> map(GifMakeMapObject(16, colours.data()));
    if (!map) {
        throw AssetError("GIF encoder: out of memory");
    }

    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendToBuffer, &error);
    if (!gif) {
        throw gifError("open", error);
    }
    auto closeAndThrow = [&](const char* step) {
        const int code = gif->Error;
        int ignored = 0;
        EGifCloseFile(gif, &ignored);
        throw gifError(step, code);
    };

    EGifSetGifVersion(gif, false);
    if (EGifPutScreenDesc(gif, picture.width_px, picture.height_px, dacBitsPerPrimary, 0, map.get()) == GIF_ERROR) {
        closeAndThrow("screen descriptor");
    }
    if (EGifPutImageDesc(gif, 0, 0, picture.width_px, picture.height_px, false, nullptr) == GIF_ERROR) {
        closeAndThrow("image descriptor");
    }
    std::vector<GifPixelType> row(static_cast<std::size_t>(picture.width_px));
    for (int y = 0; y < picture.height_px; ++y) {
        for (int x = 0; x < picture.width_px; ++x) {
            row[static_cast<std::size_t>(x)] = picture.at(x, y);
        }
        if (EGifPutLine(gif, row.data(), picture.width_px) == GIF_ERROR) {
            closeAndThrow("image data");
        }
    }
    if (EGifCloseFile(gif, &error) == GIF_ERROR) {
        throw gifError("close", error);
    }
    return out;
}

}  // namespace assets
