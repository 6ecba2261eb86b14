// The whole program, as DOS would start it, on the current emulated PC: start-up, the main
// menu and everything after it, inside the error trap. Returns the exit code.
#pragma once

namespace zarvoni {

int runProgram();

// Asked by the host (window closed, Ctrl+C): the run ends through the normal exit.
struct QuitRequested {};

}  // namespace zarvoni
