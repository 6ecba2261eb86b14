// The program-wide pieces that belong to no one screen: the F1 and F2 handlers, the error
// trap and the normal end of the program.
#pragma once

namespace zarvoni {

// F1: the help screen over whatever text screen is shown.
void onHelpKey();
// F2: sound effects on or off (machineState().soundOn).
void onSoundKey();

// Binds F1, F2 and the timer to their handlers on the current machine: F2 enabled, F1 and
// the timer disabled until the menu and the gamble switch them on.
void bindProgramEvents();

// The error trap: back to the colour text screen, the start-up log drawn back when it has
// been saved, the message for the error code (7 out of memory, 62 input past the end of a
// file, any other), then exitProgram.
[[noreturn]] void handleRuntimeError(int code);
// The farewell and two empty lines in light grey, then the end with exit code 0
// (throws ProgramExit{0}).
[[noreturn]] void exitProgram();

}  // namespace zarvoni
