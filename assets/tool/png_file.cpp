#include "png_file.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "asset_error.h"
#include "colours.h"
#include "file_output.h"

namespace assets {

void writePreviewPng(const std::string& path, const IndexedImage& picture, int scale) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width_px * scale);
    image.height = static_cast<png_uint_32>(picture.height_px * scale);
    image.format = PNG_FORMAT_RGB;

    std::vector<png_byte> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t y = 0; y < image.height; ++y) {
        for (std::size_t x = 0; x < image.width; ++x) {
            const Rgb6 c = standardColours[picture.at(static_cast<int>(x) / scale, static_cast<int>(y) / scale) & 15];
            png_byte* p = &rgb[(y * image.width + x) * 3];
            p[0] = to8Bit(c.red);
            p[1] = to8Bit(c.green);
            p[2] = to8Bit(c.blue);
        }
    }
    // Made in memory and written whole: the desktop icon is a committed file.
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> bytes;
    bool made = png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr);
    if (made) {
        bytes.resize(size);
        made = png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr);
        bytes.resize(size);
    }
    if (!made) {
        const std::string message = path + ": cannot write preview: " + image.message;
        png_image_free(&image);
        throw AssetError(message);
    }
    writeFileAtomically(path, bytes);
}

}  // namespace assets
