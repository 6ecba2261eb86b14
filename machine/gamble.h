// The win decision: the lamp ladder while the win is not above the gamble limit, the
// carry-up question above it.
//
// Interface agreed between the game's two halves: play_game calls winDecision in the
// winDecision state. The definitions live in machine/gamble.cpp (game part two).
#pragma once

#include "machine/game_state.h"

namespace zarvoni {

// Entered with machineState().win > 0, shown in the win box. Returns GameState::idle (win
// taken or lost), GameState::upperGame (carried up; upperCredit holds it) or
// GameState::winDecision (doubled; the flow calls winDecision again).
GameState winDecision();

}  // namespace zarvoni
