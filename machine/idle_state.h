// The idle state of the lower machine: the hold marks and automatic holds, then the keys
// I, O, P and Space (holds), Enter (spin) and Esc (the quit question).
#pragma once

#include "machine/game_state.h"

namespace zarvoni {

// Entering the idle state: GameState::lost without coins; otherwise, with holds offered,
// "X    X    X" on row 20 and the automatic holds. Then GameState::idleKeys.
GameState enterIdle();

// Drops the keys typed ahead, then acts on keys until Enter (GameState::spin) or Esc
// (GameState::quitQuestion).
GameState waitIdleKey();

// The hold marks on row 20, under reels 1, 2, 3.
inline constexpr int kHoldMarkRow = 20;
inline constexpr int kHoldMarkColumn[3] = {32, 37, 42};

}  // namespace zarvoni
