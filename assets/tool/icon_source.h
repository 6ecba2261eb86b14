#pragma once

#include <string>
#include <string_view>

#include "indexed_image.h"

namespace assets {

// Reads the text form of one 32 x 32 icon: a legend ("colour <char> <0-15>
// [name]"), the width the game keeps ("width <n>") and 32 rows of 32 pixel
// characters after the word "pixels". Returns the picture in screen colours.
// Throws AssetError for anything the game could not show as drawn: brown,
// which no icon index reaches, or non-black pixels beyond the kept width.
IndexedImage parseIconSource(std::string_view text, const std::string& sourceName, int keptWidth_px);

}  // namespace assets
