// The icon loader: a 32 × 32, 16-colour Windows icon file drawn pixel by pixel on the
// current graphics screen. Only the colour-index bitmap is read; the icon's own colour
// table and its transparency mask are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zarvoni {

// Icon colour index → screen colour number. Indices 3 and 11 both give yellow.
// clang-format off
inline constexpr std::array<int, 16> iconColourMap = {
    //  0  1  2   3  4  5  6  7  8   9  10  11  12  13  14  15
        0, 4, 2, 14, 1, 5, 3, 7, 8, 12, 10, 14,  9, 13, 11, 15,
};
// clang-format on

// Every icon file is exactly this long; the bitmap starts at offset 126.
inline constexpr std::int32_t kIconFileSize = 766;

// Draws the icon with its top-left pixel at (x, y). iconStatus: 0 drawn, -1 wrong file size
// or a short read, otherwise the DOS error code of the failed open or read. A name without
// a "." gets ".ICO".
void loadIconImage(std::string_view fileName, std::int16_t x, std::int16_t y, std::int16_t& iconStatus);

}  // namespace zarvoni
