// The rules of a spin in the order the machine applies them, with what the window shows
// and sounds left to a Show, so that the same code plays with a screen (spinLower, the
// upper spin) and without one (the par sheet's simulation).
//
// A lower Show has spinStarts(), crisCrossAnnounced(), holdMarksCleared(), coinsChanged(),
// reelShown(reel, p) (a reel drawn at p during a step), stepDone() (after the reels of one
// step), phaseEnds(effect) and evaluating(); an upper Show has reelShown, stepDone and
// phaseEnds.
#pragma once

#include <array>
#include <cstdint>

#include "machine/cris_cross.h"
#include "machine/game_state.h"
#include "machine/lower_reels.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/reels.h"
#include "machine/sound_effects.h"

namespace zarvoni {

using ReelPositions = std::array<std::int16_t, kReels>;

// One step of the reels in `reels`, in the order 1, 2, 3.
template <class Show>
void stepReels(ReelPositions& positions, int cells, const ReelSet& reels, Show& show) {
    for (int r = 1; r <= kReels; ++r)
        if (reels[static_cast<std::size_t>(r - 1)])
            stepReelPosition(positions[static_cast<std::size_t>(r - 1)], cells, [&](int p) { show.reelShown(r, p); });
    show.stepDone();
}

template <class Show>
void runPhase(ReelPositions& positions, int cells, const SpinPhase& phase, int steps, Show& show) {
    for (int i = 0; i < steps; ++i) stepReels(positions, cells, phase.reels, show);
    show.phaseEnds(phase.effect);
}

// The paid lower spin on machineState(): one coin, the cris-cross draw, the reels moved as
// the holds say (each phase a fresh floor(R × spinLimit) steps), and the evaluation.
template <class Show>
GameState lowerSpinRules(int spinLimit, Show& show) {
    MachineState& m = machineState();
    show.spinStarts();
    m.crisCross = crisCrossDrawn();
    if (m.crisCross) show.crisCrossAnnounced();
    show.holdMarksCleared();
    m.coins -= 1;
    show.coinsChanged();

    SpinPlan plan = spinPlan(m.holdsOffered, m.held);
    if (plan.resetReel1) {
        m.lowerPos[0] = 0;
        // Shown at once, so that the window always shows the symbols that are evaluated,
        // even when the first phase draws no steps.
        // kept on purpose: NOT-BUGS.md, «A spin without holds shows reel 1 where it is evaluated»
        show.reelShown(1, 0);
    }
    if (plan.clearsHoldsOffered) m.holdsOffered = false;
    for (int i = 0; i < plan.phaseCount; ++i)
        runPhase(m.lowerPos, kLowerCells, plan.phases[static_cast<std::size_t>(i)], randomBelow(spinLimit), show);

    show.evaluating();
    m.chooserResult = 0;
    return m.crisCross ? evaluateCrisCross() : evaluateMiddleLine();
}

// The three phases of an upper spin: reels 1-3, then 2-3, then 3, with the stop effects.
inline constexpr std::array<SpinPhase, 3> kUpperSpinPhases = {{
    {{true, true, true}, effect::reel1Stops},
    {{false, true, true}, effect::reel2Stops},
    {{false, false, true}, effect::reel3Stops},
}};

template <class Show>
void upperSpinRules(ReelPositions& positions, int spinLimit, Show& show) {
    for (const SpinPhase& phase : kUpperSpinPhases)
        runPhase(positions, kUpperCells, phase, randomBelow(spinLimit), show);
}

// A Show that shows nothing.
struct NoShow {
    void spinStarts() {}
    void crisCrossAnnounced() {}
    void holdMarksCleared() {}
    void coinsChanged() {}
    void reelShown(int, int) {}
    void stepDone() {}
    void phaseEnds(int) {}
    void evaluating() {}
};

}  // namespace zarvoni
