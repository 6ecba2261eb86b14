#include "platform/png_writer.h"

#include <png.h>

#include "platform/pc.h"
#include "platform/whole_file.h"

namespace zarvoni {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), size);
}

void flushNothing(png_structp) {}

// libpng reports an error by a long jump back into this function; no local of it is changed
// after the jump point, so nothing can be lost on the way back.
bool encode(png_structp png, png_infop info, std::string* out, const std::vector<std::uint8_t>& rgb, int width,
            int height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * width * 3));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::string writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height) {
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<std::size_t>(width) * height * 3)
        return "no picture to write";
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && encode(png, info, &bytes, rgb, width, height);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (!ok) return "encoding the picture failed";
    // kept on purpose: NOT-BUGS.md, «zarvoni-par --write and the build tools write whole files, never through a link»
    return writeWholeFile(path, bytes, WholeFileMode::asCreated(0666).orKept());
}

std::string writeScreenshot(const std::string& path) {
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    pc().render(rgb, w, h, true, true);
    return writePng(path, rgb, w, h);
}

}  // namespace zarvoni
