// The start-up sequence and what it leaves behind for the rest of the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvoni {

struct StartupState {
    std::string programDirectory;             // ends in "/" on Linux
    std::vector<std::uint8_t> startupScreen;  // the start-up log, saved (empty: not yet)
    int startupCursorRow = 1;
};
StartupState& startupState();

// The program's entry: runs the start-up steps in order, then the main menu. Ends the
// program by throwing ProgramExit.
void runStartup();

}  // namespace zarvoni
