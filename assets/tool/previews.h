#pragma once

#include "title_picture.h"

namespace assets {

// All 17 pictures in slot order as the game keeps them: slots 0-8 on the top
// row, 9-16 below, then the same again inverted as the upper reels show their
// empty cells. Columns a slot drops are shown in blue.
IndexedImage composeIconSheet(const IconArtSet& icons);

}  // namespace assets
