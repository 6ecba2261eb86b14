#include "apps/window/window_options.h"

#include "apps/window/command_line.h"
#include "platform/cp737.h"
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace zarvoni {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool isAbsolute(const char* path) { return path && path[0] == '/'; }

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string configHome(const Environment& env) {
    if (const char* c = env("XDG_CONFIG_HOME"); isAbsolute(c)) return c;
    if (const char* h = env("HOME"); isAbsolute(h)) return std::string(h) + "/.config";
    return "";
}

// The folder of a path ("" for none), and mkdir -p of it.
bool makeFolders(const std::string& folder) {
    if (folder.empty() || isDirectory(folder)) return true;
    std::size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash))) return false;
    // The base folder of the desktop's configuration is the user's alone.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

WindowOptions parseWindowOptions(std::string_view text, std::string& error) {
    WindowOptions o;
    error.clear();
    int lineNumber = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        auto bad = [&](std::string_view why) {
            error = "line " + std::to_string(lineNumber) + ": " + std::string(why);
            return WindowOptions{};
        };
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return bad("not \"name = value\"");
        std::string_view name = trim(line.substr(0, equals)), value = trim(line.substr(equals + 1));
        std::string badValue = "'" + shortQuote(value) + "' is no value for " + shortQuote(name);
        if (name == "fullscreen") {
            if (value != "yes" && value != "no") return bad(badValue);
            o.fullScreen = value == "yes";
        } else if (name == "width" || name == "height") {
            auto n = wholeNumber(value, 64, 16384);
            if (!n) return bad(badValue);
            (name == "width" ? o.width : o.height) = *n;
        } else if (name == "x" || name == "y") {
            auto n = wholeNumber(value, -100000, 100000);
            if (!n) return bad(badValue);
            (name == "x" ? o.x : o.y) = *n;
        } else if (name == "volume") {
            auto n = wholeNumber(value, 0, 100);
            if (!n) return bad(badValue);
            o.volume_percent = *n;
        } else if (name == "scaling") {
            if (value != "sharp" && value != "smooth") return bad(badValue);
            o.scaling = value == "sharp" ? Scaling::sharp : Scaling::smooth;
        } else if (name == "language") {
            std::optional<Language> l = languageByCode(value);
            if (!l) return bad(badValue);
            o.language = *l;
        }
    }
    if (o.x.has_value() != o.y.has_value()) {
        error = "a place needs both x and y";
        return WindowOptions{};
    }
    return o;
}

std::string formatWindowOptions(const WindowOptions& o) {
    std::ostringstream out;
    out << "# Zarvoni's window, as it was at the end of the last run. A command-line option\n"
           "# holds for one run; see zarvoni --help.\n";
    out << "fullscreen = " << (o.fullScreen ? "yes" : "no") << "\n";
    out << "width = " << o.width << "\nheight = " << o.height << "\n";
    if (o.x && o.y) out << "x = " << *o.x << "\ny = " << *o.y << "\n";
    out << "volume = " << o.volume_percent << "\n";
    out << "scaling = " << (o.scaling == Scaling::sharp ? "sharp" : "smooth") << "\n";
    out << "language = " << codeOfLanguage(o.language) << "\n";
    return out.str();
}

WindowOptions withCommandLine(const WindowOptions& remembered, const CommandLine& command) {
    WindowOptions o = remembered;
    if (command.fullScreen) o.fullScreen = *command.fullScreen;
    if (command.scale) {
        o.width = *command.scale * 640;
        o.height = *command.scale * 480;
    }
    if (command.volume_percent) o.volume_percent = *command.volume_percent;
    if (command.scaling) o.scaling = *command.scaling;
    // kept on purpose: NOT-BUGS.md, «The window's --language holds until another is given»
    if (command.language) o.language = *command.language;
    return o;
}

// kept on purpose: NOT-BUGS.md, «The window's own options live apart from ZARVONI.CFG»
WindowOptions optionsToRemember(const WindowOptions& remembered, const WindowOptions& started,
                                const WindowOptions& ended, const CommandLine& command) {
    WindowOptions o = ended;
    if (command.fullScreen && ended.fullScreen == started.fullScreen) o.fullScreen = remembered.fullScreen;
    if (command.scale && ended.width == started.width && ended.height == started.height) {
        o.width = remembered.width;
        o.height = remembered.height;
    }
    if (command.volume_percent && ended.volume_percent == started.volume_percent)
        o.volume_percent = remembered.volume_percent;
    if (command.scaling && ended.scaling == started.scaling) o.scaling = remembered.scaling;
    return o;
}

std::string windowOptionsPath(const Environment& env) {
    std::string home = configHome(env);
    // kept on purpose: NOT-BUGS.md, «The window's own options live apart from ZARVONI.CFG»
    return home.empty() ? "" : home + "/zarvoni/window.conf";
}

WindowOptions loadWindowOptions(const std::string& path, std::string& message) {
    message.clear();
    struct stat st {};
    if (path.empty() || (stat(path.c_str(), &st) != 0 && errno == ENOENT)) return {};
    // Never waited on (a FIFO), and never larger than a hand-written file can sensibly be.
    std::string text;
    // kept on purpose: NOT-BUGS.md, «Files from outside are read only when they are regular files, and bounded»
    if (std::string why = readWholeFile(path, kMostWindowOptionsBytes, text); !why.empty()) {
        message = "zarvoni: cannot read the options file " + path + " (" + why + "); using the defaults";
        return {};
    }
    std::string error;
    WindowOptions o = parseWindowOptions(text, error);
    // kept on purpose: NOT-BUGS.md, «The window's own options live apart from ZARVONI.CFG»
    if (!error.empty())
        message = "zarvoni: ignoring the damaged options file " + path + " (" + error + "), left as it is";
    return o;
}

bool saveWindowOptions(const std::string& path, const WindowOptions& options, std::string& message) {
    message.clear();
    if (path.empty()) return false;
    auto fail = [&](const std::string& why) {
        message = "zarvoni: cannot save the window's options in " + path + " (" + why + ")";
        return false;
    };
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!makeFolders(folder)) return fail(std::string("making its folder: ") + std::strerror(errno));
    // A file its owner made read-only stays as it is: they chose to keep these options.
    struct stat st {};
    // kept on purpose: NOT-BUGS.md, «Files from outside are read only when they are regular files, and bounded»
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ((st.st_mode & 0200) == 0 || access(path.c_str(), W_OK) != 0)) {
        message = "zarvoni: the options file " + path + " is read-only; the window's options of this run are not saved";
        return false;
    }
    // Readable by all, as the desktop's configuration files are, whatever the umask; a file
    // that is there keeps its owner's mode.
    std::string error = writeWholeFile(path, formatWindowOptions(options), WholeFileMode::exactly(0644).orKept());
    return error.empty() || fail(error);
}

WindowOptions placedOnDisplays(WindowOptions options, const std::vector<DisplayArea>& displays) {
    if (displays.empty()) return options;
    using Rect = DisplayArea::Rect;
    auto overlap = [](const Rect& a, const Rect& b) {
        long w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x),
             h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
        return w >= 64 && h >= 64 ? w * h : 0L;  // less than a corner to grab: not seen
    };
    const DisplayArea* on = &displays.front();
    if (options.x && options.y) {
        Rect window{*options.x, *options.y, options.width, options.height};
        long best = 0;
        for (const DisplayArea& d : displays)
            if (long seen = overlap(window, d.bounds); seen > best) {
                best = seen;
                on = &d;
            }
        if (best == 0) options.x = options.y = std::nullopt;
    }
    const Rect& usable = on->usable.w > 0 && on->usable.h > 0 ? on->usable : on->bounds;
    if (options.width > usable.w || options.height > usable.h) {
        int scale = std::max(1, std::min(usable.w / 640, usable.h / 480));
        options.width = 640 * scale;
        options.height = 480 * scale;
    }
    if (options.x && options.y) {
        options.x = std::max(usable.x, std::min(*options.x, usable.x + usable.w - options.width));
        options.y = std::max(usable.y, std::min(*options.y, usable.y + usable.h - options.height));
    }
    return options;
}

std::string picturesDirectory(const Environment& env) {
    std::string home = isAbsolute(env("HOME")) ? env("HOME") : "";
    if (const char* p = env("XDG_PICTURES_DIR"); isAbsolute(p) && isDirectory(p)) return p;
    if (std::string config = configHome(env); !config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs");
        for (std::string line; std::getline(in, line);) {
            // XDG_PICTURES_DIR="$HOME/Pictures", as xdg-user-dirs writes it.
            std::string_view l = trim(line);
            if (!l.starts_with("XDG_PICTURES_DIR=")) continue;
            l.remove_prefix(17);
            if (l.size() < 2 || l.front() != '"' || l.back() != '"') continue;
            std::string value(l.substr(1, l.size() - 2));
            if (value.starts_with("$HOME")) {
                if (home.empty()) continue;
                value = home + value.substr(5);
            }
            if (value.starts_with("/") && isDirectory(value)) return value;
        }
    }
    // A fresh account's Pictures, before xdg-user-dirs has written its file.
    if (!home.empty() && isDirectory(home + "/Pictures")) return home + "/Pictures";
    return home;
}

std::string reserveScreenshotName(const std::string& folder, long long when, std::string& message) {
    message.clear();
    std::time_t t = static_cast<std::time_t>(when);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    for (int n = 1; n < 1000; ++n) {
        std::string path = folder + "/zarvoni-" + stamp + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST) {
            message = std::string("cannot write in ") + folder + ": " + std::strerror(errno);
            return "";
        }
    }
    message = "too many screenshots of the same second in " + folder;
    return "";
}

}  // namespace zarvoni
