#include "formats/icon_loader.h"

#include <string>

#include "dos/dos_files.h"
#include "runtime/screen.h"
#include "runtime/traps.h"

namespace zarvoni {

namespace {
constexpr std::int32_t kBitmapPosition = 127;  // offset 126, positions count from 1
constexpr int kBitmapBytes = 512;              // 32 rows of 16 bytes, two pixels a byte
constexpr int kRowBytes = 16;
constexpr int kRows = 32;
}  // namespace

void loadIconImage(std::string_view fileName, std::int16_t x, std::int16_t y, std::int16_t& iconStatus) {
    std::string name(fileName);
    if (name.find('.') == std::string::npos) name += ".ICO";

    std::int16_t handle = 0;
    if (fileSize(name) != kIconFileSize) {
        iconStatus = -1;
    } else {
        fileOpen(name, fileAccess::read, fileSharing::denyWrite, handle, iconStatus);
    }
    const bool opened = iconStatus == 0;

    std::string bitmap(kBitmapBytes, '\0');
    if (iconStatus == 0) {
        fileSeek(handle, kBitmapPosition);
        std::int32_t count = 0;
        fileRead(handle, bitmap, count, iconStatus);
    }
    if (iconStatus == 0) {
        // The file keeps its bottom row first.
        for (int j = 0; j < kRows; ++j) {
            serviceTraps();  // a boundary between the loader's steps
            for (int i = 0; i < kRowBytes; ++i) {
                const int b = byteAt(bitmap, j * kRowBytes + i + 1);
                plotPixel(x + 2 * i, y + 31 - j, iconColourMap[static_cast<std::size_t>(b >> 4)]);
                plotPixel(x + 2 * i + 1, y + 31 - j, iconColourMap[static_cast<std::size_t>(b & 15)]);
            }
        }
    }
    if (opened) fileClose(handle);
}

}  // namespace zarvoni
