// zarvoni-headless: runs the whole program on the emulated PC without a window, from a key
// script, on a virtual clock. Writes the final text screen (UTF-8) to standard output and,
// on request, screenshots, the tone log and the final screen to files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/headless_backend.h"
#include "platform/pc.h"
#include "platform/png_writer.h"
#include "runtime/screen.h"
#include "startup/program.h"

using namespace zarvoni;

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: zarvoni-headless [--script FILE|-] [--tones FILE] [--screen FILE] [--final-shot FILE.png]\n"
                 "                        [--time-of-day SECONDS] [--adapter vga|ega|cga|hercules|mda]\n"
                 "                        [--mouse none|iret|present|zero] [--idle-limit SECONDS]\n"
                 "Script steps, one a line: key NAME|CHAR, text UTF-8, wait SECONDS, idle, shot FILE.png,\n"
                 "mouse X Y BUTTONS. The exit code is the program's; 124 if it waited for a key after the\n"
                 "script ended; 2 for a bad option or script step.\n");
}

// A bad option or script: one line that names it, and exit code 2.
constexpr int kBadUsage = 2;
[[noreturn]] void refuse(const std::string& why) {
    std::fprintf(stderr, "zarvoni-headless: %s (see --help)\n", why.c_str());
    std::exit(kBadUsage);
}

double secondsOption(const std::string& option, const std::string& text, double most) {
    if (std::optional<double> v = HeadlessBackend::parseSeconds(text, most)) return *v;
    refuse(option + " needs seconds from 0 to " + std::to_string(static_cast<long>(most)) + ", not '" + text + "'");
}

template <class T, std::size_t N>
T choice(const std::string& option, const std::string& text, const std::pair<const char*, T> (&names)[N]) {
    for (const auto& [name, value] : names)
        if (text == name) return value;
    refuse("unknown " + option + " '" + text + "'");
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath, tonesPath, screenPath, finalShot;
    HeadlessBackend::Options options;
    Adapter adapter = Adapter::vga;
    MouseDriver mouse = MouseDriver::none;
    static const std::pair<const char*, Adapter> adapters[] = {
        {"vga", Adapter::vga}, {"ega", Adapter::ega}, {"cga", Adapter::cga}, {"hercules", Adapter::hercules},
        {"mda", Adapter::mda}};
    static const std::pair<const char*, MouseDriver> mice[] = {{"none", MouseDriver::none},
                                                               {"iret", MouseDriver::iretStub},
                                                               {"present", MouseDriver::present},
                                                               {"zero", MouseDriver::answersZero}};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) refuse(a + " needs a value");
            return argv[++i];
        };
        if (a == "--script") scriptPath = next();
        else if (a == "--tones") tonesPath = next();
        else if (a == "--screen") screenPath = next();
        else if (a == "--final-shot") finalShot = next();
        else if (a == "--time-of-day") {
            options.timeOfDay_s = secondsOption(a, next(), HeadlessBackend::kSecondsPerDay);
            if (options.timeOfDay_s >= HeadlessBackend::kSecondsPerDay) refuse("--time-of-day must be below 86400");
        } else if (a == "--idle-limit") options.idleLimit_s = secondsOption(a, next(), HeadlessBackend::kSecondsPerDay);
        else if (a == "--adapter") adapter = choice(a, next(), adapters);
        else if (a == "--mouse") mouse = choice(a, next(), mice);
        else if (a == "--help" || a == "-h") { usage(); return 0; }
        else refuse("unknown option '" + a + "'");
    }
    // A long script's tones would fill memory for nothing when nobody asked for them.
    options.keepToneLog = !tonesPath.empty();
    HeadlessBackend backend(options);
    if (!scriptPath.empty()) {
        std::stringstream text;
        if (scriptPath == "-") text << std::cin.rdbuf();
        else {
            std::ifstream in(scriptPath);
            if (!in) refuse("cannot read the script " + scriptPath);
            text << in.rdbuf();
        }
        std::string error = backend.loadScript(std::move(text).str());
        if (!error.empty()) refuse(error);
    }
    Pc machine(backend, adapter);
    PcScope scope(machine);
    machine.installMouse(mouse);
    int code = 0;
    try {
        code = runProgram();
    } catch (const ScriptExhausted& e) {
        std::fprintf(stderr, "zarvoni-headless: the program waited for a key after the script ended (at %.3f s)\n", e.at_s);
        code = 124;
    }
    std::string screen = machine.textScreenUtf8();
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    if (!screenPath.empty()) std::ofstream(screenPath) << screen;
    if (!finalShot.empty()) writeScreenshot(finalShot);
    if (!tonesPath.empty()) {
        std::ofstream out(tonesPath);
        out << "# frequency_hz start_s length_s\n";
        char line[96];
        for (const auto& t : backend.toneLog()) {
            std::snprintf(line, sizeof line, "%.3f %.6f %.6f\n", t.frequency_hz, t.start_s, t.length_s);
            out << line;
        }
    }
    return code;
}
