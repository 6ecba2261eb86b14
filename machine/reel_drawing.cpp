#include "machine/reel_drawing.h"

#include "machine/machine_state.h"
#include "machine/spin_rules.h"
#include "runtime/pc_access.h"
#include "runtime/screen.h"

namespace zarvoni {

namespace {

void drawSymbol(int x, int y, Symbol s, PutAction action) {
    putImage(x, y, spriteStore()[static_cast<std::size_t>(s - 1)], action);
}

}  // namespace

void drawLowerReel(int reel, int p) {
    int x = kReelColumnX[static_cast<std::size_t>(reel - 1)];
    for (int row = 0; row < 3; ++row)
        drawSymbol(x, kLowerRowY[static_cast<std::size_t>(row)], lowerCell(reel, p, row), PutAction::copy);
}

void drawUpperReel(int reel, int p, int level) {
    int x = kReelColumnX[static_cast<std::size_t>(reel - 1)];
    for (int row = 0; row < 3; ++row) {
        ShownCell c = upperShownCell(reel, level, p, row);
        drawSymbol(x, kUpperRowY[static_cast<std::size_t>(row)], c.symbol,
                   c.inverted ? PutAction::invertedCopy : PutAction::copy);
    }
}

namespace {

// A step's drawing in the window: each reel as it moves, then a frame.
struct LowerStepShow {
    void reelShown(int reel, int p) { drawLowerReel(reel, p); }
    // kept on purpose: NOT-BUGS.md, «Each spin step is a frame of its own»
    void stepDone() { frameStep(); }
};

}  // namespace

void stepLowerReels(const ReelSet& reels) {
    LowerStepShow show;
    stepReels(machineState().lowerPos, kLowerCells, reels, show);
}

void runLowerPhase(const ReelSet& reels, int steps) {
    for (int i = 0; i < steps; ++i) stepLowerReels(reels);
}

}  // namespace zarvoni
