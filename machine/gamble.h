// The win decision: the lamp ladder while the win is not above the gamble limit, the
// carry-up question above it.
//
// play_game calls winDecision in the winDecision state, once for every climb of the light.
#pragma once

#include <cstdint>

#include "machine/game_state.h"

namespace zarvoni {

// How long the light stays on a lamp, measured from after the lamp is drawn.
inline constexpr double kLampDwell_s = 0.15;

// Lamps 1 and 3 win with winningPair 1, lamps 2 and 4 with winningPair 2.
constexpr bool lampInWinningPair(std::int16_t lampPos, std::int16_t winningPair) {
    return winningPair == 1 ? (lampPos == 1 || lampPos == 3) : (lampPos == 2 || lampPos == 4);
}

// A stop with Enter on a winning lamp pushes the light on to the next (losing) lamp unless
// the draw r (uniform in [0, 1)) falls in its lowest 35 %; "." never does.
// kept on purpose: NOT-BUGS.md, «Enter doubles a gamble only about 35 % of the time»
constexpr bool stopPushesLight(double r, bool onWinningLamp, bool byEnter) {
    return r * 100 > 35 && onWinningLamp && byEnter;
}

// Entered with machineState().win > 0, shown in the win box. Above the gamble limit: the
// carry-up question (the timer off). Otherwise one turn of the ladder (runGamble). Returns
// GameState::idle (win taken or lost), GameState::upperGame (carried up; upperCredit holds
// it) or GameState::winDecision (doubled, or the light moves on: the flow calls winDecision
// again).
GameState winDecision();

// One turn of the ladder: the timer on, typed keys dropped, the light up one lamp, then
// 0.15 s for I (take), U (carry up), Enter or "." (stop: double or nothing).
GameState runGamble();

// The win into the coins (effect 5, counted), or up into the upper credit (counted).
GameState takeWin();
GameState carryWinUp();

}  // namespace zarvoni
