/*
 * Moves the gamble light round its four lamps and swaps the winning pair. The lamp position and
 * the winning pair live in the shared machine state, where the gamble reads them to judge a stop,
 * so lampStep and onSecondTick change both state and picture.
 */
#include "machine/lamps.h"

#include "machine/game_screen.h"
#include "machine/machine_state.h"
#include "machine/sound_effects.h"
#include "runtime/colours.h"
#include "runtime/screen.h"

namespace zarvoni {

namespace {

// Fills a winning-pair box from just inside its corner.
void fillPairBox(const Rect& box, int fill) { floodFill(box.left + 1, box.top + 1, fill, panel::kColour); }

constexpr double kLampTick_hz = 110, kLampTick_ticks = 0.4;
constexpr double kPairTwoTone_hz = 300, kPairOneTone_hz = 400, kPairTone_ticks = 3;

}  // namespace

void drawLamp() {
    int lit = machineState().lampPos;
    // Lamp 1 follows lamp 4, so the lamp before wraps: lit 3 darkens 2, lit 1 darkens 4.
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
    // The wrap must come before drawLamp: kLamps ends at index 4, so 5 would read past it.
    if (m.lampPos == 5) m.lampPos = 1;
    drawLamp();
}

void onSecondTick() {
    MachineState& m = machineState();
    if (m.winningPair == 1) {
        // The upper box in red means that lamps 2 and 4 win.
        fillPairBox(panel::kUpperPair, colour::red);
        fillPairBox(panel::kLowerPair, colour::black);
        m.winningPair = 2;
        playMachineTone(kPairTwoTone_hz, kPairTone_ticks);
    } else {
        m.winningPair = 1;
        fillPairBox(panel::kUpperPair, colour::black);
        fillPairBox(panel::kLowerPair, colour::darkGrey);
        playMachineTone(kPairOneTone_hz, kPairTone_ticks);
    }
}

}  // namespace zarvoni
