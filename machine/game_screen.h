// The game screen as a game begins: title line, reel frames, the reels, the gamble panel,
// the lamps and the money boxes.
#pragma once

#include "runtime/colours.h"
#include "runtime/screen.h"

namespace zarvoni {

// The gamble panel: blue, with the two winning-pair boxes in it; the lit pair's box is red,
// the other black or dark grey.
namespace panel {
inline constexpr Rect kPanel{15, 250, 150, 410};
inline constexpr Rect kUpperPair{30, 270, 100, 320};
inline constexpr Rect kLowerPair{30, 340, 100, 390};
inline constexpr int kColour = colour::blue;
}  // namespace panel

// A black 32 × 32 tile, captured from the fresh screen: a dark lamp.
Picture& blankTile();

// Draws the whole game screen on the freshly switched (black) 640 × 480 screen.
void drawGameScreen();

}  // namespace zarvoni
