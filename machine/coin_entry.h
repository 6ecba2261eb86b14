// The coin entry that starts a game: a small window over the menu with a field of up to
// four digits.
#pragma once

#include "machine/game_state.h"
#include "ui/gen.h"

namespace zarvoni {

// Esc: the window's background back, GameState::menu (no game). A number above 0: the
// coins set, the whole text screen saved into savedScreen, F1 off, the game screen drawn on
// the 640 × 480 screen, GameState::idle. Zero or nothing: a message and the field again.
GameState enterCoins(TextImage& savedScreen);

}  // namespace zarvoni
