// Counting money from box to box, and the arrival of a new win in the "Your win" box.
//
// play_game (the flow) calls handleWin in the winArrival state and goes on to the state it
// returns.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/game_state.h"

namespace zarvoni {

// The two zero texts the boxes show after money has left them (the original's two widths).
// kept on purpose: NOT-BUGS.md, «The boxes' zero texts have two widths»
inline constexpr std::string_view kZeroText = " 0      ";
inline constexpr std::string_view kZeroTextWide = " 0        ";

// The pitch of the counting tones: a sawtooth that slowly rises. t is the pitch index, c
// its ceiling; each call moves on by one unit.
struct CountPitch {
    std::int16_t t = 0;
    std::int16_t c = 10;
    void next() {
        if (c < t) {
            t = static_cast<std::int16_t>(t - 15);
            c = static_cast<std::int16_t>(c + 10);
        }
        t = static_cast<std::int16_t>(t + 1);
        if (t == 4600) t = 1;
    }
    // The two tones of a unit, before and after the boxes are printed.
    double firstTone_hz() const { return 7.0 * t + 337; }
    double secondTone_hz() const { return 7.0 * t + 237; }
};
inline constexpr double kCountFirstTone_ticks = 0.3;
inline constexpr double kCountSecondTone_ticks = 0.1;

// Counts amount from the source box to the destination box, one unit at a time with two
// rising tones each (silent, but as long, with sound off); BackSpace finishes at once,
// other keys typed meanwhile are lost. amount and destinationValue are only read: the
// caller updates the fields. A row or column of 0: that side is not shown.
void countTransfer(double amount, double destinationValue, int sourceRow, int sourceColumn, int destinationRow,
                   int destinationColumn);

// Entered with machineState().win holding the new amount: effect 3 and a count up in the
// win box, neither of them after a step down from the upper reels (chooserResult 1, the
// amount is already there). Returns GameState::winDecision, or GameState::idle when the
// amount is 0.
GameState handleWin();

// A box's whole amount into the coins: effect 5, the count from the box to the coins, the
// box emptied, and the win box's zero text. Both takes and the upper cash-out end this way.
void payIntoCoins(double& source, int sourceRow, int sourceColumn);

}  // namespace zarvoni
