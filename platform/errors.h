// The run-time errors of the platform, as the program's error trap sees them, and the end
// of the program.
#pragma once

#include <stdexcept>
#include <string>

namespace zarvoni {

// Error numbers in the numbering the program's trap distinguishes.
namespace errorCode {
inline constexpr int invalidArgument = 5;  // "illegal function call"
inline constexpr int outOfMemory = 7;
inline constexpr int fileNotFound = 53;
inline constexpr int inputPastEnd = 62;
inline constexpr int deviceIo = 57;
inline constexpr int diskFull = 61;
inline constexpr int permissionDenied = 70;
inline constexpr int pathFileAccess = 75;
inline constexpr int pathNotFound = 76;
}  // namespace errorCode

// A run-time error raised by the platform (bad argument, file error, end of input ...).
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

inline RuntimeError invalidArgument(const std::string& what) {
    return RuntimeError(errorCode::invalidArgument, "invalid argument: " + what);
}

// Ends the program with an exit code. Not a std::exception, so that no handler of ordinary
// errors swallows it on the way out.
struct ProgramExit {
    int code = 0;
};

// Asked by the host (window closed, Ctrl+C, the end of a replayed session): the run ends
// through the normal exit.
struct QuitRequested {};

}  // namespace zarvoni
