// The whole program, as DOS would start it, on the current emulated PC: start-up, the main
// menu and everything after it, inside the error trap. Returns the exit code.
#pragma once

#include <functional>

#include "platform/errors.h"  // QuitRequested

namespace zarvoni {

int runProgram();

// Runs body inside the error trap: a run-time error becomes its message and the normal
// exit, a quit request the normal exit; returns the exit code. runProgram is
// runTrapped(runStartup) on a fresh start-up state.
int runTrapped(const std::function<void()>& body);

}  // namespace zarvoni
