// The states of a game's top-level flow. playGame runs a loop over these: each piece of the
// game returns the state to go to next instead of calling the next piece, so a player who
// plays for hours never grows the stack.
#pragma once

#include <cstdint>

namespace zarvoni {

enum class GameState : std::uint8_t {
    coinEntry,     // the coin field over the menu
    idle,          // entering the idle state: lost when no coins are left, else hold marks
                   // and automatic holds, then idleKeys
    idleKeys,      // waiting for Enter, Esc or a hold key
    spin,          // spinLower and its evaluation
    quitQuestion,  // "stop?" after Esc in the idle state; a no goes back to idleKeys
    winArrival,    // handleWin: a new win arrives in the "Your win" box
    winDecision,   // gamble ladder, or the carry-up question above the gamble limit
    upperGame,     // runUpperReels
    lost,          // no coins left: effect 2 and the message
    menu,          // leave playGame (text screen put back)
};

}  // namespace zarvoni
