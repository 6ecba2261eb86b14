#include "machine/reel_drawing.h"

#include "machine/machine_state.h"
#include "runtime/machine_access.h"
#include "runtime/screen.h"

namespace zarvoni {

namespace {

void drawSymbol(int x, int y, Symbol s, PutAction action) {
    putImage(x, y, spriteStore()[static_cast<std::size_t>(s - 1)], action);
}

}  // namespace

void drawLowerReel(int reel, int p) {
    int x = kReelColumnX[static_cast<std::size_t>(reel - 1)];
    for (int row = 0; row < 3; ++row) drawSymbol(x, kLowerRowY[static_cast<std::size_t>(row)], lowerCell(reel, p, row), PutAction::copy);
}

void drawUpperReel(int reel, int p, int level) {
    int x = kReelColumnX[static_cast<std::size_t>(reel - 1)];
    for (int row = 0; row < 3; ++row) {
        ShownCell c = upperShownCell(reel, level, p, row);
        drawSymbol(x, kUpperRowY[static_cast<std::size_t>(row)], c.symbol, c.inverted ? PutAction::invertedCopy : PutAction::copy);
    }
}

void stepLowerReels(const ReelSet& reels) {
    MachineState& m = machineState();
    for (int r = 1; r <= kReels; ++r)
        if (reels[static_cast<std::size_t>(r - 1)])
            stepReelPosition(m.lowerPos[static_cast<std::size_t>(r - 1)], kLowerCells, [r](int p) { drawLowerReel(r, p); });
    frameStep();
}

void stepUpperReels(const ReelSet& reels, int level) {
    MachineState& m = machineState();
    for (int r = 1; r <= kReels; ++r)
        if (reels[static_cast<std::size_t>(r - 1)])
            stepReelPosition(m.upperPos[static_cast<std::size_t>(r - 1)], kUpperCells,
                             [r, level](int p) { drawUpperReel(r, p, level); });
    frameStep();
}

void runLowerPhase(const ReelSet& reels, int steps) {
    for (int i = 0; i < steps; ++i) stepLowerReels(reels);
}

void runUpperPhase(const ReelSet& reels, int steps, int level) {
    for (int i = 0; i < steps; ++i) stepUpperReels(reels, level);
}

}  // namespace zarvoni
