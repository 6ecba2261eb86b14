#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

#include "platform/pc.h"

namespace zarvoni {

namespace {

// libpng reports an error by a long jump back into this function; no local of it is changed
// after the jump point, so nothing can be lost on the way back.
bool encode(png_structp png, png_infop info, FILE* f, const std::vector<std::uint8_t>& rgb, int width, int height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * width * 3));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height) {
    std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && encode(png, info, f, rgb, width, height);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool writeScreenshot(const std::string& path) {
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    pc().render(rgb, w, h, true, true);
    return writePng(path, rgb, w, h);
}

}  // namespace zarvoni
