#include "apps/window/window_icon.h"

#include <SDL.h>

#include <cstdint>

#include "formats/icon_loader.h"

// The bytes of the icon file, built into the program so the window needs no file of its own.
extern const std::uint8_t zarvoniWindowIconFile[];

namespace zarvoni {

namespace {

// A colour number in the standard text colours: dark (AAh) and light (55h more) of red,
// green and blue, brown being dark yellow with half its green.
std::uint32_t standardColour(const SDL_PixelFormat* format, int colour) {
    auto level = [&](int darkBit) {
        return static_cast<Uint8>(((colour & darkBit) ? 0xAA : 0) + ((colour & 8) ? 0x55 : 0));
    };
    Uint8 green = colour == 6 ? 0x55 : level(2);
    return SDL_MapRGBA(format, level(4), green, level(1), 0xFF);
}

}  // namespace

void showWindowIcon(SDL_Window* window) {
    constexpr int kSize = 32, kBitmap = 126, kRowBytes = 16;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;  // the window only goes without its icon
    for (int y = 0; y < kSize; ++y) {
        // The file keeps its bottom row first, two pixels a byte, the left one in the high half.
        const std::uint8_t* row = zarvoniWindowIconFile + kBitmap + (kSize - 1 - y) * kRowBytes;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < kSize; ++x) {
            int index = x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
            out[x] = standardColour(icon->format, iconColourMap[static_cast<std::size_t>(index)]);
        }
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace zarvoni
