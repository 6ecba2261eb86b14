// The cris-cross spins: the draw at the start of a lower spin and the evaluation of every
// row combination.
//
// A lower spin draws by crisCrossDrawn (crisCrossDraw is the draw and its announcement in
// one call) and evaluates by evaluateCrisCross
// instead of evaluateMiddleLine when machineState().crisCross is set.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "machine/game_state.h"
#include "machine/reels.h"

namespace zarvoni {

// Per symbol: a pair in any rows of reels 1 and 2, and three equal in any rows of reels 1,
// 2 and 3 (paid on top of its pair, so a straight line pays what the middle row would).
// Symbol 10 pays 4 × k a pair and 8 × k − 4 × pairDraw10 a triple, k drawn for each.
struct CrisCrossPay {
    int pair = 0;
    int triple = 0;
};
inline constexpr std::array<CrisCrossPay, 14> kCrisCrossPayTable = {{
    {0, 0},     // (no symbol 0)
    {4, 4},     // 1
    {4, 4},     // 2
    {20, 180},  // 3
    {12, 88},   // 4
    {12, 88},   // 5
    {4, 36},    // 6
    {4, 16},    // 7
    {4, 12},    // 8
    {4, 4},     // 9
    {0, 0},     // 10: by k
    {0, 0},     // 11: not on the lower reels
    {4, 4},     // 12
    {4, 12},    // 13
}};

// The nine cells in view on the lower reels: [reel − 1][row offset].
using LowerView = std::array<std::array<Symbol, 3>, kReels>;
LowerView lowerView(const std::array<std::int16_t, kReels>& positions);

// What a view pays on a cris-cross spin; pairDraw10 is set to 0 and then to the k of each
// symbol-10 pair as it is found.
double crisCrossAmount(const LowerView& view, const std::function<int()>& drawK, std::int16_t& pairDraw10);

// Whether the two draws make a cris-cross spin: first ⌊r1 × 100⌋ above 50, then
// ⌊r2 × 20⌋ below 5 (12.25 % of spins). r2 is drawn only when r1 passes.
constexpr bool crisCrossFirstDrawPasses(double r1) { return static_cast<int>(r1 * 100) > 50; }
constexpr bool crisCrossSecondDrawPasses(double r2) { return static_cast<int>(r2 * 20) < 5; }

// The draw itself: whether this spin is a cris-cross spin.
bool crisCrossDrawn();
// Effect 1 (heard to its end) and "cris cross" in yellow at row 17, column 33.
void announceCrisCross();
// Sets machineState().crisCross by the draw and announces a cris-cross spin.
void crisCrossDraw();

// Sets win (and clears holdsOffered) and returns GameState::winArrival, or flips
// holdsOffered and returns GameState::idle.
GameState evaluateCrisCross();

}  // namespace zarvoni
