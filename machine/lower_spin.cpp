#include "machine/lower_spin.h"

#include <string>

#include "config/settings.h"
#include "machine/cris_cross.h"
#include "machine/game_text.h"
#include "machine/lower_reels.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/reel_drawing.h"
#include "machine/sound_effects.h"

namespace zarvoni {

GameState spinLower() {
    MachineState& m = machineState();
    playEffect(effect::spinStarts);
    crisCrossDraw();
    printAt(20, 32, std::string(14, ' '));  // the hold marks go
    m.coins -= 1;
    printNumberAt(box::coinsRow, box::coinsColumn, m.coins);

    SpinPlan plan = spinPlan(m.holdsOffered, m.held);
    if (plan.resetReel1) {
        m.lowerPos[0] = 0;
        // Shown at once, so that the window always shows the symbols that are evaluated,
        // even when the first phase draws no steps.
        drawLowerReel(1, 0);
    }
    if (plan.clearsHoldsOffered) m.holdsOffered = false;
    for (int i = 0; i < plan.phaseCount; ++i) {
        const SpinPhase& phase = plan.phases[static_cast<std::size_t>(i)];
        runLowerPhase(phase.reels, randomBelow(settings().lowerSpinLimit));
        playEffect(phase.effect);
    }

    printAt(17, 33, std::string(13, ' '));  // "cris cross" goes
    m.chooserResult = 0;
    return m.crisCross ? evaluateCrisCross() : evaluateMiddleLine();
}

}  // namespace zarvoni
