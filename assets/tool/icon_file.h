#pragma once

#include <cstdint>
#include <vector>

#include "indexed_image.h"

namespace assets {

// A 766-byte Windows icon of one 32 x 32, 4-bit image. `art` holds screen
// colours; each pixel is stored as the icon index the game maps to that
// colour, and the colour table lists what the game shows for each index, so
// an ordinary icon viewer shows the same picture as the game.
std::vector<std::uint8_t> encodeIconFile(const IndexedImage& art);

}  // namespace assets
