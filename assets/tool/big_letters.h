#pragma once

#include <map>
#include <string>
#include <string_view>

#include "indexed_image.h"

namespace assets {

// Letters of the title banner, drawn as character grids: "glyph <letter>",
// rows of '#' (ink) and '.' (paper), "end". All glyphs share one height.
// Each glyph is returned as a picture of 1 (ink) and 0 (paper).
using GlyphSet = std::map<char, IndexedImage>;

GlyphSet parseBigLetters(std::string_view text, const std::string& sourceName);

}  // namespace assets
