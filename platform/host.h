// The few facts about the host that the emulated DOS passes on: where the running program
// file is. Tests can pretend the program lives elsewhere.
#pragma once

#include <string>

namespace zarvoni {

// Full path of the running executable (/proc/self/exe resolved), or a test's override.
std::string runningProgramPath();
void overrideRunningProgramPath(const std::string& path);  // "" goes back to the real one

}  // namespace zarvoni
