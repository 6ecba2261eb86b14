// The game screen as a game begins: title line, reel frames, the reels, the gamble panel,
// the lamps and the money boxes.
#pragma once

#include "runtime/screen.h"

namespace zarvoni {

// A black 32 × 32 tile, captured from the fresh screen: a dark lamp.
Picture& blankTile();

// Draws the whole game screen on the freshly switched (black) 640 × 480 screen.
void drawGameScreen();

}  // namespace zarvoni
