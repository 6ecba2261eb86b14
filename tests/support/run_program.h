// Runs the built headless driver as a separate process, as a player's scripted session:
// the program in a directory of its own (with copies of the data files), a key script,
// the exit code and the final text screen.
#pragma once

#include <string>
#include <vector>

namespace zarvoni::testing {

struct ProgramRun {
    int exitCode = -1;
    std::string screen;  // final text screen, UTF-8 (the driver's standard output)
    std::string errors;  // standard error
};

// A fresh temporary directory holding zarvoni-headless and the shipped data files.
class ProgramDir {
public:
    ProgramDir();
    ~ProgramDir();
    ProgramDir(const ProgramDir&) = delete;
    ProgramDir& operator=(const ProgramDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Runs the program there with the script text and extra driver arguments.
    ProgramRun run(const std::string& script, const std::vector<std::string>& args = {}) const;

private:
    std::string path_;
};

}  // namespace zarvoni::testing
