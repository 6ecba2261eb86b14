// The paid spin of the lower reels.
#pragma once

#include "machine/game_state.h"

namespace zarvoni {

// One coin, the cris-cross draw, the reels moved as the holds say (each phase a random
// 0 to lowerSpinLimit − 1 steps, then its stop effect), and the evaluation. Returns
// GameState::winArrival for a win, else GameState::idle.
GameState spinLower();

}  // namespace zarvoni
