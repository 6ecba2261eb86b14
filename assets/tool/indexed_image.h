#pragma once

#include <cstdint>
#include <vector>

namespace assets {

// A picture of colour numbers 0-15, row by row from the top.
struct IndexedImage {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> pixels;

    IndexedImage() = default;
    IndexedImage(int width, int height, std::uint8_t colour = 0)
        : width_px(width), height_px(height), pixels(static_cast<std::size_t>(width) * height, colour) {}

    [[nodiscard]] bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_px && y < height_px; }
    [[nodiscard]] std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width_px + x]; }
    void set(int x, int y, std::uint8_t colour) {
        if (contains(x, y)) {
            pixels[static_cast<std::size_t>(y) * width_px + x] = colour;
        }
    }
};

}  // namespace assets
