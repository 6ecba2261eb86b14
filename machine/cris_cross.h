// The cris-cross spins: the draw at the start of a lower spin and the evaluation of every
// row combination.
//
// Interface agreed between the game's two halves: spinLower (machine/lower_spin.cpp) calls
// crisCrossDraw at the start of every lower spin and evaluateCrisCross instead of
// evaluateMiddleLine when machineState().crisCross is set. The definitions live in
// machine/cris_cross.cpp (game part two). Cells: lowerCell in machine/reels.h; k: drawK in
// machine/random.h.
#pragma once

#include "machine/game_state.h"

namespace zarvoni {

// Sets machineState().crisCross; a cris-cross spin plays effect 1 and shows "cris cross"
// at row 17, column 33.
void crisCrossDraw();

// Sets win (and clears holdsOffered) and returns GameState::winArrival, or flips
// holdsOffered and returns GameState::idle.
GameState evaluateCrisCross();

}  // namespace zarvoni
