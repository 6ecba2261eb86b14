#include "startup/events.h"

#include <string>

#include "machine/machine_state.h"
#include "platform/cp737.h"
#include "platform/errors.h"
#include "runtime/colours.h"
#include "runtime/screen.h"
#include "runtime/traps.h"
#include "startup/startup.h"
#include "ui/gen.h"
#include "ui/help.h"
#include "ui/texts.h"

namespace zarvoni {

void onHelpKey() { showHelp(); }

void onSoundKey() {
    MachineState& m = machineState();
    m.soundOn = m.soundOn == 1 ? 0 : 1;
}

void bindProgramEvents() {
    onTrap(Trap::f1, onHelpKey);
    onTrap(Trap::f2, onSoundKey);
    // Looked up at every tick, so the game may hand its handler over after the binding.
    onTrap(Trap::timer, runSecondTick);
    setTrapState(Trap::f2, TrapState::on);
    setTrapState(Trap::f1, TrapState::off);
    setTrapState(Trap::timer, TrapState::off);
}

void handleRuntimeError(int code) {
    if (currentScreenMode() != ScreenMode::text80x25) setScreenMode(ScreenMode::text80x25);
    const StartupState& state = startupState();
    if (!state.startupScreen.empty()) {
        restoreTextRect(1, 1, state.startupScreen);
        locateCursor(state.startupCursorRow, 1);
    }
    switch (code) {
        case errorCode::outOfMemory:
            // kept on purpose: NOT-BUGS.md, «The error texts name older versions»
            printText(text(Text::trapOutOfMemory), true);
            break;
        case errorCode::inputPastEnd:
            printText(text(Text::trapDamagedConfig), false);
            printText(utf8ToCp737(state.programDirectory), false);
            printText("ZARVONI", false);
            printText(".CFG'", true);
            printText(text(Text::trapDeleteIt), true);
            break;
        default:
            // kept on purpose: NOT-BUGS.md, «The error texts name older versions»
            // kept on purpose: NOT-BUGS.md, «The file-not-found message wraps»
            printText(text(Text::trapMissingFile), false);
            printText(text(Text::trapNeedsAllFiles), true);
            break;
    }
    exitProgram();
}

void exitProgram() {
    setTextColors(colour::lightGrey, colour::black);
    printText(text(Text::farewell), true);
    printText("", true);
    printText("", true);
    throw ProgramExit{0};
}

}  // namespace zarvoni
