/*
 * Decides what the lower reels pay, which reels may be held and which ones a spin moves.
 * evaluateMiddleLine reads the middle row and either stores a win or flips holdsOffered. That flag
 * then governs holdKeyAction and spinPlan, so a change to how it flips alters the holds and the
 * next spin alike.
 */
#include "machine/lower_reels.h"

#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/sound_effects.h"

namespace zarvoni {

// Offset 1 is the middle row: at position 1, reel 1 shows strip entry 2, which is symbol 12.
Symbol middle(int reel) { return lowerCell(reel, machineState().lowerPos[static_cast<std::size_t>(reel - 1)], 1); }

MiddleRow middleRow() { return {middle(1), middle(2), middle(3)}; }

double middleLineAmount(const MiddleRow& row) { return middleLineAmount(row, drawK); }

double middleLineAmount(const MiddleRow& row, const std::function<int()>& drawK) {
    // Reels 1 and 2 must match for any pay, so a pair on reels 2 and 3 gives 0. Row 3, 3, 5 pays
    // 20 and 3, 3, 3 pays 200; row 10, 10, 4 with k = 7 pays 4 × 7 = 28.
    if (row[0] != row[1]) return 0;
    const LowerPay& pay = kLowerPayTable[static_cast<std::size_t>(row[0])];
    int amount = row[1] == row[2] ? pay.three : pay.pair;
    if (row[0] == kSymbolTimesK) amount *= drawK();
    return amount;
}

GameState evaluateMiddleLine() {
    MachineState& m = machineState();
    double amount = middleLineAmount(middleRow());
    if (amount > 0) {
        m.win = amount;
        m.holdsOffered = false;
        return GameState::winArrival;
    }
    // A full spin has cleared the flag beforehand, so a loss offers holds. A spin with held reels
    // leaves it true, so a loss withdraws them for the next spin.
    m.holdsOffered = !m.holdsOffered;
    return GameState::idle;
}

ReelSet automaticHolds(const MiddleRow& row) {
    if (row[0] == row[2]) return {true, false, true};
    if (row[1] == row[2]) return {false, true, true};
    return {false, false, false};
}

HoldAction holdKeyAction(char key, bool holdsOffered, const ReelSet& held) {
    using Kind = HoldAction::Kind;
    if (!holdsOffered) return {};
    auto hold = [&](int reel, int effect) -> HoldAction {
        // A reel already held gives no action, so its effect is not played again.
        if (held[static_cast<std::size_t>(reel - 1)]) return {};
        return {Kind::hold, reel, effect};
    };
    switch (key) {
        case 'i':
        case 'I': return hold(1, effect::holdReel1);
        case 'o':
        case 'O': return hold(2, effect::holdReel2);
        case 'p':
        case 'P': return hold(3, effect::holdReel3);
        case ' ':
            if (held[0] || held[1] || held[2]) return {Kind::release, 0, effect::holdsCancelled};
            return {};
        default: return {};
    }
}

namespace {

constexpr SpinPhase phase(bool r1, bool r2, bool r3, int effect) { return {{r1, r2, r3}, effect}; }

// The held reels, as bits (reel 1 = 1, reel 2 = 2, reel 3 = 4), to the phases that move
// the others.
struct HeldPlan {
    // Only the first phaseCount phases count; the rest are empty filler. With nothing held, reel 1
    // moves in one phase, reel 2 in two and reel 3 in three, so they stop from left to right.
    int phaseCount;
    std::array<SpinPhase, 3> phases;
};
// clang-format off
constexpr std::array<HeldPlan, 8> kHeldPlans = {{
    /* none    */ {3, {phase(1, 1, 1, effect::reel1Stops), phase(0, 1, 1, effect::reel2Stops), phase(0, 0, 1, effect::reel3Stops)}},
    /* 1       */ {2, {phase(0, 1, 1, effect::reel2Stops), phase(0, 0, 1, effect::reel3Stops), {}}},
    /* 2       */ {2, {phase(1, 0, 1, effect::reel1Stops), phase(0, 0, 1, effect::reel3Stops), {}}},
    /* 1, 2    */ {1, {phase(0, 0, 1, effect::reel3Stops), {}, {}}},
    /* 3       */ {2, {phase(1, 1, 0, effect::reel1Stops), phase(0, 1, 0, effect::reel2Stops), {}}},
    /* 1, 3    */ {1, {phase(0, 1, 0, effect::reel2Stops), {}, {}}},
    /* 2, 3    */ {1, {phase(1, 0, 0, effect::reel1Stops), {}, {}}},
    /* 1, 2, 3 */ {0, {}},
}};
// clang-format on

}  // namespace

SpinPlan spinPlan(bool holdsOffered, const ReelSet& held) {
    // Old held flags are ignored unless holds are offered. Reels 1 and 3 held give 1 + 4 = 5, the
    // plan that moves only reel 2.
    int bits = holdsOffered ? (held[0] ? 1 : 0) | (held[1] ? 2 : 0) | (held[2] ? 4 : 0) : 0;
    const HeldPlan& p = kHeldPlans[static_cast<std::size_t>(bits)];
    SpinPlan plan;
    // kept on purpose: NOT-BUGS.md, «A spin without holds shows reel 1 where it is evaluated»
    plan.resetReel1 = !holdsOffered;
    // Also true when holds were offered but none was made; resetReel1 is not set in that case.
    plan.clearsHoldsOffered = bits == 0;
    plan.phaseCount = p.phaseCount;
    plan.phases = p.phases;
    return plan;
}

}  // namespace zarvoni
