// The few facts about the host that the emulated DOS passes on: where the running program
// file is, and so the program's directory. Tests can pretend the program lives elsewhere.
#pragma once

#include <string>

namespace zarvoni {

// Full path of the running executable (/proc/self/exe resolved), or a test's override.
std::string runningProgramPath();
void overrideRunningProgramPath(const std::string& path);  // "" goes back to the real one

// The directory of the running program, ending in the separator.
std::string getProgramDirectory();
// The same rule applied to a given path (drive letter and last separator).
std::string programDirectoryOf(const std::string& path);

}  // namespace zarvoni
