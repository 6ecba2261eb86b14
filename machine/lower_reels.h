// The rules of the lower reels without a screen: the middle-line win table, its
// evaluation, the automatic holds, the hold keys and which reels each spin moves.
// The idle state and spinLower (machine/idle_state.h, machine/lower_spin.h) draw and sound
// what these decide.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "machine/game_state.h"
#include "machine/reels.h"

namespace zarvoni {

// ---- the win table ------------------------------------------------------------------------
// Per symbol: a pair on reels 1 and 2, and three of a kind, in the middle row. Symbol 10
// pays these times k (drawK), drawn when it wins.
struct LowerPay {
    int pair = 0;
    int three = 0;
};
inline constexpr std::array<LowerPay, 14> kLowerPayTable = {{
    {0, 0},     // (no symbol 0)
    {4, 8},     // 1
    {4, 8},     // 2
    {20, 200},  // 3
    {12, 100},  // 4
    {12, 100},  // 5
    {4, 40},    // 6
    {4, 20},    // 7
    {4, 16},    // 8
    {4, 8},     // 9
    {4, 8},     // 10: × k
    {4, 8},     // 11
    {4, 8},     // 12
    {4, 16},    // 13
}};

using MiddleRow = std::array<Symbol, kReels>;

// The middle row of the lower reels at the positions of machineState().lowerPos.
Symbol middle(int reel);
MiddleRow middleRow();

// What a middle row pays: three of a kind, else a pair on reels 1 and 2, else 0. Draws k
// for a symbol-10 win only.
double middleLineAmount(const MiddleRow& row);
// The same with k from drawK, so that its odds can be counted.
double middleLineAmount(const MiddleRow& row, const std::function<int()>& drawK);

// Sets win and clears holdsOffered for a win (GameState::winArrival), or flips
// holdsOffered after a losing spin (GameState::idle).
GameState evaluateMiddleLine();

// ---- holds ----------------------------------------------------------------------------
// The holds made on entering the idle state with holds offered: reels 1 and 3 when their
// middle symbols match, else reels 2 and 3 when theirs do, else none.
ReelSet automaticHolds(const MiddleRow& row);

// What a key does in the idle state, besides Enter and Esc.
struct HoldAction {
    enum class Kind : std::uint8_t { none, hold, release } kind = Kind::none;
    int reel = 0;    // 1..3 for hold
    int effect = 0;  // the effect to play
    bool operator==(const HoldAction&) const = default;
};
// I, O, P hold reel 1, 2, 3 (effects 10, 11, 12) when holds are offered and the reel is not
// held yet; Space releases all (effect 13) when holds are offered and one is held. Only
// the Latin letters hold.
HoldAction holdKeyAction(char key, bool holdsOffered, const ReelSet& held);

// ---- which reels a spin moves ---------------------------------------------------------
// One phase: the reels stepped together n times (n drawn at the start of the phase), then
// the effect.
struct SpinPhase {
    ReelSet reels{};
    int effect = 0;
    bool operator==(const SpinPhase&) const = default;
};
struct SpinPlan {
    bool resetReel1 = false;          // reel 1 to position 0 first (a spin without holds)
    bool clearsHoldsOffered = false;  // a full spin: holdsOffered false before the reels move
    int phaseCount = 0;
    std::array<SpinPhase, 3> phases{};
};
SpinPlan spinPlan(bool holdsOffered, const ReelSet& held);

}  // namespace zarvoni
