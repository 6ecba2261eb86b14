#pragma once

#include <cstdint>
#include <vector>

#include "indexed_image.h"

namespace assets {

// Decodes `gif` under the limits of the game's own decoder (GIF87a only,
// aspect byte 0, no local table, a pixel stack of 1,025 entries, LZW table of
// 4,097 entries) and throws AssetError unless it gives back `expected`.
void checkGameCanDecode(const std::vector<std::uint8_t>& gif, const IndexedImage& expected);

}  // namespace assets
