// The start-up sequence and what it leaves behind for the rest of the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvoni {

struct StartupState {
    std::string programDirectory;          // ends in "/" on Linux
    std::vector<std::uint8_t> startupScreen;  // the start-up log, saved (empty: not yet)
    int startupCursorRow = 1;
};
StartupState& startupState();

// What the banner prints after "Zarvoni V5.0"; the main menu's title bar repeats it.
std::string_view bannerCredit();

// The program's entry: runs the start-up steps in order, then the main menu. Ends the
// program by throwing ProgramExit.
void runStartup();

// The directory of the running program, ending in the separator.
std::string getProgramDirectory();
// The same rule applied to a given path (drive letter and last separator).
std::string programDirectoryOf(const std::string& path);

}  // namespace zarvoni
