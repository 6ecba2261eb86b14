// The few facts about the host that the emulated DOS passes on: where the running program
// file is, and so the program's directory, and how a replaced file reaches the host's lasting
// storage. Tests can pretend the program lives elsewhere.
#pragma once

#include <functional>
#include <string>

namespace zarvoni {

// Full path of the running executable (/proc/self/exe resolved), or a test's override.
std::string runningProgramPath();
void overrideRunningProgramPath(const std::string& path);  // "" goes back to the real one

// Where the host's files are a working copy of a persistent store (the browser's), the hook
// writes them through; the file operations call fileReplaced() once a whole file has been
// replaced, so the store too holds either the old file or the new one.
void setFileReplacedHook(std::function<void()> hook);
void fileReplaced();

// The directory of the running program, ending in the separator: as the program is told it.
std::string getProgramDirectory();
// A replay: the program is told that it lives where the recorded run's program did (whose
// directory its messages show), while its files are those beside the program that runs;
// a name outside both is refused as one that is not there. "" ends it.
// kept on purpose: NOT-BUGS.md, «A replay runs in a temporary copy of the program directory»
void showProgramDirectoryAs(const std::string& directory);
// A path as the program names it, as the host has it.
std::string hostPathOf(const std::string& path);
// The same rule applied to a given path (drive letter and last separator).
std::string programDirectoryOf(const std::string& path);

}  // namespace zarvoni
