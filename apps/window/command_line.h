// The window program's command line, in the conventions of Linux programs: long options,
// "--name VALUE" or "--name=VALUE", the last of two contradicting options winning, a bad
// command line refused in one line with exit code 2 before anything else happens.
//
// To add an option: a field here, and a row in the table of options in command_line.cpp
// (its name, its value's name, one line of help and what it sets).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "apps/window/window_options.h"

namespace zarvoni {

// What the command line asks for. An option not given stays empty, so the remembered
// options (or the defaults) hold for it.
struct CommandLine {
    bool showHelp = false;
    bool showVersion = false;
    std::optional<bool> fullScreen;
    std::optional<int> scale;           // the window is scale × 640 × 480
    std::optional<int> volume_percent;  // 0..100
    std::optional<Scaling> scaling;
    std::optional<Language> language;  // remembered for the next runs too
    std::string recordPath;            // --record FILE: the session written as it is played
    std::string replayPath;            // --replay FILE: a recording played back as a demo
    std::string verifyPath;            // --verify FILE: a recording replayed without a window, checked
};

struct CommandLineResult {
    CommandLine options;
    std::string error;  // empty when the command line is good; else the one-line message
};

// Refused command lines exit with this code, as programs built on getopt do.
inline constexpr int kBadCommandLineExitCode = 2;
inline constexpr int kMaxScale = 8;

// args: the arguments after the program's name. The error names the program as `program`.
CommandLineResult parseCommandLine(std::span<const std::string_view> args, std::string_view program = "zarvoni");
std::string usageText(std::string_view program = "zarvoni");
std::string versionText();

// A whole number in [low, high] written as plain digits, or nothing; the options file reads
// its numbers by the same rule.
std::optional<int> wholeNumber(std::string_view text, int low, int high);

}  // namespace zarvoni
