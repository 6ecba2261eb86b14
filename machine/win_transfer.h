// Counting money from box to box, and the arrival of a new win in the "Your win" box.
//
// Interface agreed between the game's two halves: play_game (the flow) calls handleWin in
// the winArrival state and goes on to the state it returns. The definitions live in
// machine/win_transfer.cpp (game part two).
#pragma once

#include "machine/game_state.h"

namespace zarvoni {

// Counts amount from the source box to the destination box, one unit at a time with two
// rising tones each; BackSpace finishes at once. amount and destinationValue are only
// read: the caller updates the fields. A row or column of 0: that side is not shown.
void countTransfer(double amount, double destinationValue, int sourceRow, int sourceColumn, int destinationRow,
                   int destinationColumn);

// Entered with machineState().win holding the new amount. Returns GameState::winDecision,
// or GameState::idle when the amount is 0.
GameState handleWin();

}  // namespace zarvoni
