// The port's own options, apart from ZARVONI.CFG (whose format is the machine's): the
// window's size and place, full screen, the speaker's volume, the scaling and the language, remembered
// from one run to the next in $XDG_CONFIG_HOME/zarvoni/window.conf (~/.config/zarvoni/), a
// text file of "name = value" lines that the program writes whole at the end of a run.
// Also where the desktop keeps a user's pictures, for the screenshots.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/texts.h"

namespace zarvoni {

enum class Scaling : std::uint8_t {
    sharp,   // whole factors without smoothing, then smoothly to the window's size
    smooth,  // smoothly all the way
};

struct WindowOptions {
    bool fullScreen = false;
    int width = 960, height = 720;  // the window's inside, when it is not full screen
    std::optional<int> x, y;        // its place; none: centred
    int volume_percent = 100;
    Scaling scaling = Scaling::sharp;
    Language language = kDefaultLanguage;
    bool operator==(const WindowOptions&) const = default;
};

inline constexpr int kVolumeStep_percent = 10;

struct CommandLine;
// The options a run starts with: the remembered ones, and over them the command line's.
WindowOptions withCommandLine(const WindowOptions& remembered, const CommandLine& command);
// The options to remember after a run that started with `started` and ended with `ended`:
// the end's, except that an option the command line set for this run keeps its remembered
// value unless the player changed it during the run. The language is the exception: nothing
// changes it during a run, so the command line's choice is the one remembered.
WindowOptions optionsToRemember(const WindowOptions& remembered, const WindowOptions& started,
                                const WindowOptions& ended, const CommandLine& command);

// Reads the options from a file's text. A line it cannot read, or a value out of range,
// makes the whole file count as damaged: error says where, and the result is the defaults.
// A name it does not know is passed over (a later version's option).
WindowOptions parseWindowOptions(std::string_view text, std::string& error);
std::string formatWindowOptions(const WindowOptions& options);

// A lookup of the environment (getenv, or a table in a test).
using Environment = std::function<const char*(const char*)>;

// $XDG_CONFIG_HOME/zarvoni/window.conf, or ~/.config/zarvoni/window.conf; empty when
// neither the variable nor HOME gives an absolute path.
std::string windowOptionsPath(const Environment& env);

// Loads the options; a missing file gives the defaults silently, a damaged or unreadable
// one the defaults and a one-line message in `message`.
WindowOptions loadWindowOptions(const std::string& path, std::string& message);
// Writes the file whole (a temporary file beside it, then renamed over it), making its
// folder if need be. Returns false with a one-line message when it could not.
bool saveWindowOptions(const std::string& path, const WindowOptions& options, std::string& message);

// Where the user's pictures go: $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs, when it names a folder that exists; else the home folder.
std::string picturesDirectory(const Environment& env);
// A name in `folder` for a screenshot taken at `when` (seconds since the epoch, local
// time): zarvoni-YYYY-MM-DD-HHMMSS.png, then -2, -3 … The file is created empty and
// exclusively, so no file is ever written over; empty (and message) when none could be.
std::string reserveScreenshotName(const std::string& folder, long long when, std::string& message);

}  // namespace zarvoni
