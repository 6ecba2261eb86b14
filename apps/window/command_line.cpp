#include "apps/window/command_line.h"

#include <charconv>
#include <cstddef>

#ifndef ZARVONI_VERSION
#define ZARVONI_VERSION "5.0"
#endif

namespace zarvoni {

std::optional<int> wholeNumber(std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end || value < low || value > high) return std::nullopt;
    return value;
}

namespace {

std::string rangeError(std::string_view option, int low, int high, std::string_view value) {
    return "option '" + std::string(option) + "' needs a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not '" + std::string(value) + "'";
}

struct OptionSpec {
    std::string_view name;
    std::string_view value;  // the value's name in the help; empty: the option takes none
    std::string_view help;
    // Sets what the option asks for; returns the error without the program's name, or "".
    std::string (*apply)(CommandLine& options, std::string_view value);
};

constexpr OptionSpec kOptions[] = {
    {"--help", "", "show this help and exit",
     [](CommandLine& o, std::string_view) {
         o.showHelp = true;
         return std::string();
     }},
    {"--version", "", "show the version and exit",
     [](CommandLine& o, std::string_view) {
         o.showVersion = true;
         return std::string();
     }},
    {"--fullscreen", "", "start in full screen",
     [](CommandLine& o, std::string_view) {
         o.fullScreen = true;
         return std::string();
     }},
    {"--window", "", "start in a window",
     [](CommandLine& o, std::string_view) {
         o.fullScreen = false;
         return std::string();
     }},
    {"--scale", "N", "open the window at N times 640 x 480 (N from 1 to 8)",
     [](CommandLine& o, std::string_view v) {
         o.scale = wholeNumber(v, 1, kMaxScale);
         return o.scale ? std::string() : rangeError("--scale", 1, kMaxScale, v);
     }},
    {"--volume", "N", "set the speaker's volume to N percent (0 to 100)",
     [](CommandLine& o, std::string_view v) {
         o.volume_percent = wholeNumber(v, 0, 100);
         return o.volume_percent ? std::string() : rangeError("--volume", 0, 100, v);
     }},
    {"--scaling", "MODE", "sharp (crisp pixels, the default) or smooth",
     [](CommandLine& o, std::string_view v) {
         if (v == "sharp") o.scaling = Scaling::sharp;
         else if (v == "smooth") o.scaling = Scaling::smooth;
         else return "option '--scaling' needs sharp or smooth, not '" + std::string(v) + "'";
         return std::string();
     }},
    {"--language", "CODE", "the game's language: el (Greek, the default) or en",
     [](CommandLine& o, std::string_view v) {
         o.language = languageByCode(v);
         if (o.language) return std::string();
         return "option '--language' needs " + std::string(languageCodesText()) + ", not '" + std::string(v) + "'";
     }},
    {"--record", "FILE", "record the session into FILE, to replay it later exactly",
     [](CommandLine& o, std::string_view v) {
         o.recordPath = v;
         return v.empty() ? std::string("option '--record' needs a file name") : std::string();
     }},
    {"--replay", "FILE", "play a recorded session back as a demo (any key ends it)",
     [](CommandLine& o, std::string_view v) {
         o.replayPath = v;
         return v.empty() ? std::string("option '--replay' needs a file name") : std::string();
     }},
    {"--verify", "FILE", "replay a recording without a window: did it match?",
     [](CommandLine& o, std::string_view v) {
         o.verifyPath = v;
         return v.empty() ? std::string("option '--verify' needs a file name") : std::string();
     }},
};

const OptionSpec* findOption(std::string_view name) {
    if (name == "-h") name = "--help";
    for (const auto& spec : kOptions)
        if (spec.name == name) return &spec;
    return nullptr;
}

}  // namespace

// kept on purpose: NOT-BUGS.md, «The window's own options live apart from ZARVONI.CFG»
CommandLineResult parseCommandLine(std::span<const std::string_view> args, std::string_view program) {
    CommandLineResult result;
    auto fail = [&](std::string message) {
        result.error = std::string(program) + ": " + message + " (try '" + std::string(program) + " --help')";
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') return fail("unexpected argument '" + std::string(arg) + "'");
        if (arg == "--") {
            if (i + 1 < args.size()) return fail("unexpected argument '" + std::string(args[i + 1]) + "'");
            break;
        }
        std::string_view name = arg;
        std::optional<std::string_view> value;
        if (std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        const OptionSpec* spec = findOption(name);
        if (!spec) return fail("unknown option '" + std::string(name) + "'");
        if (spec->value.empty() && value) return fail("option '" + std::string(name) + "' takes no value");
        if (!spec->value.empty() && !value) {
            if (i + 1 >= args.size()) return fail("option '" + std::string(name) + "' needs a value");
            value = args[++i];
        }
        std::string error = spec->apply(result.options, value.value_or(""));
        if (!error.empty()) return fail(error);
    }
    const CommandLine& o = result.options;
    if (!o.verifyPath.empty() && (!o.recordPath.empty() || !o.replayPath.empty()))
        return fail("option '--verify' opens no window: it goes with neither '--record' nor '--replay'");
    return result;
}

std::string usageText(std::string_view program) {
    std::string text = "Usage: " + std::string(program) +
                       " [OPTION]...\n"
                       "Zarvoni, the fruit machine, in a window.\n\n";
    for (const auto& spec : kOptions) {
        std::string left = spec.name == "--help" ? "  -h, " : "      ";
        left += spec.name;
        if (!spec.value.empty()) left += " " + std::string(spec.value);
        if (left.size() < 24) left.resize(24, ' ');
        else left += "  ";
        text += left + std::string(spec.help) + "\n";
    }
    text +=
        "\nThe window's size and place, full screen, the volume, the scaling and the\n"
        "language are remembered in $XDG_CONFIG_HOME/zarvoni/window.conf\n"
        "(~/.config/zarvoni/); an option given here holds for this run only, except\n"
        "--language, which holds until another is given. Keys besides the game's:\n"
        "Alt+Enter full screen, Ctrl+Plus and Ctrl+Minus the volume, PrintScreen a\n"
        "screenshot (into the pictures folder, else the home folder).\n"
        "\nA gamepad (plugged in before or while playing) plays too: A Enter, B Esc,\n"
        "X I (yes at a question), Y O (no), LB P, RB U, LT Space, RT \".\", Start F1,\n"
        "Back F2, the D-pad the arrows; in a number field the D-pad types: up and down\n"
        "turn the digit (a new one starts at 0), right starts the next, left erases.\n\n"
        "Exit codes: the program's own (0 at its normal end, 3 for a refused\n"
        "configuration file or changed data files); 1 when the window cannot open, a\n"
        "replay's copy cannot be made or a recording checked with --verify differed; 2\n"
        "for a bad command line or a damaged recording; 74 when the recording (--record)\n"
        "could not be written to its end. --verify gives 0 when the replay matched.\n";
    return text;
}

std::string versionText() { return "zarvoni " ZARVONI_VERSION "\n"; }

}  // namespace zarvoni
