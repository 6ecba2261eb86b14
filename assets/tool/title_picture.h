#pragma once

#include <map>
#include <string>
#include <string_view>

#include "big_letters.h"
#include "indexed_image.h"

namespace assets {

using IconArtSet = std::map<std::string, IndexedImage, std::less<>>;

// Paints the 640 x 480 title picture from its description: one drawing
// command per line, arguments as key=value, later commands over earlier
// ones. `icon` commands reuse the reel-symbol art, `banner` sets text in the
// big letters. `calm` rows are checked to come out as one plain colour, as
// the greeting is printed over them.
IndexedImage renderTitlePicture(std::string_view description, const std::string& sourceName, const GlyphSet& glyphs,
                                const IconArtSet& icons);

}  // namespace assets
