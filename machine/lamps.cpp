#include "machine/lamps.h"

#include "machine/game_screen.h"
#include "machine/machine_state.h"
#include "machine/sound_effects.h"
#include "runtime/screen.h"

namespace zarvoni {

namespace {

constexpr int kPanelBlue = 1;
constexpr int kRed = 4, kBlack = 0, kDarkGrey = 8;
// Inside the upper and lower winning-pair boxes.
constexpr int kUpperBoxX = 31, kUpperBoxY = 271;
constexpr int kLowerBoxX = 31, kLowerBoxY = 341;

constexpr double kLampTick_hz = 110, kLampTick_ticks = 0.4;
constexpr double kPairTwoTone_hz = 300, kPairOneTone_hz = 400, kPairTone_ticks = 3;

}  // namespace

void drawLamp() {
    int lit = machineState().lampPos;
    int before = lit == 1 ? 4 : lit - 1;
    const LampPlace& on = kLamps[lit];
    const LampPlace& off = kLamps[before];
    putImage(on.x, on.y, spriteStore()[static_cast<std::size_t>(on.spriteSlot)], PutAction::copy);
    putImage(off.x, off.y, blankTile(), PutAction::copy);
}

void lampStep() {
    MachineState& m = machineState();
    ++m.lampPos;
    playMachineTone(kLampTick_hz, kLampTick_ticks);
    if (m.lampPos == 5) m.lampPos = 1;
    drawLamp();
}

void onSecondTick() {
    MachineState& m = machineState();
    if (m.winningPair == 1) {
        floodFill(kUpperBoxX, kUpperBoxY, kRed, kPanelBlue);
        floodFill(kLowerBoxX, kLowerBoxY, kBlack, kPanelBlue);
        m.winningPair = 2;
        playMachineTone(kPairTwoTone_hz, kPairTone_ticks);
    } else {
        m.winningPair = 1;
        floodFill(kUpperBoxX, kUpperBoxY, kBlack, kPanelBlue);
        floodFill(kLowerBoxX, kLowerBoxY, kDarkGrey, kPanelBlue);
        playMachineTone(kPairOneTone_hz, kPairTone_ticks);
    }
}

}  // namespace zarvoni
