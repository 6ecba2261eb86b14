#pragma once

#include <cstdint>
#include <vector>

#include "indexed_image.h"

namespace assets {

// The picture as a GIF87a file: 16-colour global table of the standard
// colours, one image at (0, 0), no local table, no extension blocks,
// LZW minimum code size 4, pixel-aspect byte 0 (the game refuses others).
std::vector<std::uint8_t> encodeGifFile(const IndexedImage& picture);

}  // namespace assets
