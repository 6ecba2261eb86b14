// The upper reels: the stake chooser and the upper spins.
//
// Interface agreed between the game's two halves: play_game calls runUpperReels in the
// upperGame state. The definitions live in machine/upper_reels.cpp (game part two).
// The reel step and drawing are in machine/reel_drawing.h (stepUpperReels, drawUpperReel);
// the strips and cells in machine/reels.h; effects in machine/sound_effects.h.
#pragma once

#include "machine/game_state.h"

namespace zarvoni {

// Entered with upperCredit holding the carried win, shown at row 7, column 57. Returns
// GameState::idle (taken, cashed out, or nothing left) or GameState::winArrival (credit
// moved down into win; chooserResult says whether it was already counted).
GameState runUpperReels();

}  // namespace zarvoni
