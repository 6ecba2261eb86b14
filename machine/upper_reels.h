// The upper reels: the stake chooser and the upper spins.
//
// play_game calls runUpperReels in the upperGame state.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "machine/game_state.h"
#include "machine/reels.h"

namespace zarvoni {

// ---- the pay table --------------------------------------------------------------------
// What one combination of three equal symbols pays, one cell from each upper reel in any of
// its rows. Symbol 10 pays 8 × k, with a k of its own for every combination.
struct UpperPay {
    Symbol symbol = 0;
    int amount = 0;
};
inline constexpr std::array<UpperPay, 6> kUpperPayTable = {{
    {4, 100},
    {11, 100},
    {6, 40},
    {7, 20},
    {9, 12},
    {2, 8},
}};
inline constexpr int kUpperTimesKFactor = 8;  // symbol 10: 8 × k

// The nine cells in view: [reel − 1][row offset], 0 an empty cell.
using UpperView = std::array<std::array<Symbol, 3>, kReels>;

// The cells of the upper reels at these positions and stake level.
UpperView upperView(const std::array<std::int16_t, kReels>& positions, int level);

// What a view pays: every one of the 27 row combinations of three equal symbols pays its
// amount; empty cells never match. drawK gives the k of each symbol-10 combination.
double upperViewAmount(const UpperView& view, const std::function<int()>& drawK);

// ---- stakes ---------------------------------------------------------------------------
inline constexpr int kStakePerLevel = 4;  // the stake of level L is 4 × L
using StakeLabels = std::array<std::string_view, kStakeLevels>;
inline constexpr StakeLabels kStakeLabels = {"       4", "       8", "      12", "      16"};

// The highest stake level a credit (at least 4) can pay: 4–7 → 1, 8–11 → 2, 12–15 → 3,
// 16 or more → 4.
std::int16_t maxStakeLevelFor(double credit);

// What the stake chooser hands back in result.
namespace chooser {
inline constexpr std::int16_t spin = 0;      // Enter
inline constexpr std::int16_t stepDown = 1;  // Esc: the credit moves down into the win box
inline constexpr std::int16_t take = 2;      // I: the credit into the coins
}  // namespace chooser

// The stake chooser: level lowered to highestLevel if above it, the upper reels drawn at
// that level, its label printed at (row, column); Space cycles the level (1 after the
// highest) and redraws the reels; Enter, Esc or I ends it.
void chooseStake(std::int16_t& level, std::int16_t highestLevel, int row, int column, const StakeLabels& labels,
                 std::int16_t& result, const std::array<std::int16_t, kReels>& positions);

// ---- the game -------------------------------------------------------------------------
// The pause between an upper win showing in the "Wining..." box and its count.
inline constexpr double kUpperWinPause_s = 0.4;

// Entered with upperCredit holding the carried win, shown at row 7, column 57. Plays spins
// until the credit is taken, cashed out above endCoins, or moved down (Esc, or less than 4
// left). Returns GameState::idle (taken, cashed out, or nothing left) or
// GameState::winArrival (credit moved down into win; chooserResult says whether it was
// already counted).
GameState runUpperReels();

}  // namespace zarvoni
