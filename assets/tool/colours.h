#pragma once

#include <array>
#include <cstdint>

namespace assets {

struct Rgb6 {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// The 16 standard VGA colours as the DAC holds them (6-bit intensities).
// clang-format off
inline constexpr std::array<Rgb6, 16> standardColours{{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};
// clang-format on

inline constexpr int brownColour = 6;

// The game's icon loader turns icon index i into screen colour iconColourMap[i].
inline constexpr std::array<std::uint8_t, 16> iconColourMap{0, 4, 2, 14, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Icon index to store so that the loader shows screen colour c; -1 where no
// index reaches c (brown). Where two indices reach a colour the lower one wins.
constexpr std::array<int, 16> makeIconIndexForColour() {
    std::array<int, 16> index{};
    index.fill(-1);
    for (int i = 15; i >= 0; --i) {
        index[iconColourMap[i]] = i;
    }
    return index;
}
inline constexpr std::array<int, 16> iconIndexForColour = makeIconIndexForColour();

// 6-bit to 8-bit with rounding; >> 2 gives the 6-bit value back, which is
// what the game's palette loader does with the file's bytes.
constexpr std::uint8_t to8Bit(std::uint8_t intensity6) {
    return static_cast<std::uint8_t>((intensity6 * 255 + 31) / 63);
}

static_assert(to8Bit(21) >> 2 == 21 && to8Bit(42) >> 2 == 42 && to8Bit(63) >> 2 == 63);

}  // namespace assets
