#include "machine/lower_spin.h"

#include <string>

#include "config/settings.h"
#include "machine/cris_cross.h"
#include "machine/game_text.h"
#include "machine/machine_state.h"
#include "machine/reel_drawing.h"
#include "machine/sound_effects.h"
#include "machine/spin_rules.h"
#include "runtime/pc_access.h"

namespace zarvoni {

namespace {

// What the window shows and sounds of a lower spin.
struct ScreenShow {
    void spinStarts() { playEffect(effect::spinStarts); }
    void crisCrossAnnounced() { announceCrisCross(); }
    void holdMarksCleared() { printAt(20, 32, std::string(14, ' ')); }
    void coinsChanged() { printNumberAt(box::coinsRow, box::coinsColumn, machineState().coins); }
    void reelShown(int reel, int p) { drawLowerReel(reel, p); }
    void stepDone() { frameStep(); }
    void phaseEnds(int effect) { playEffect(effect); }
    void evaluating() { printAt(17, 33, std::string(13, ' ')); }  // "cris cross" goes
};

}  // namespace

GameState spinLower() {
    ScreenShow show;
    return lowerSpinRules(settings().lowerSpinLimit, show);
}

}  // namespace zarvoni
