// zarvoni-headless: runs the whole program on the emulated PC without a window, from a key
// script, on a virtual clock. Writes the final text screen (UTF-8) to standard output and,
// on request, screenshots, the tone log and the final screen to files.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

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
                 "script ended.\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath, tonesPath, screenPath, finalShot;
    HeadlessBackend::Options options;
    Adapter adapter = Adapter::vga;
    MouseDriver mouse = MouseDriver::none;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) { usage(); std::exit(64); }
            return argv[++i];
        };
        if (a == "--script") scriptPath = next();
        else if (a == "--tones") tonesPath = next();
        else if (a == "--screen") screenPath = next();
        else if (a == "--final-shot") finalShot = next();
        else if (a == "--time-of-day") options.timeOfDay_s = std::stod(next());
        else if (a == "--idle-limit") options.idleLimit_s = std::stod(next());
        else if (a == "--adapter") {
            std::string v = next();
            adapter = v == "ega" ? Adapter::ega : v == "cga" ? Adapter::cga : v == "hercules" ? Adapter::hercules
                    : v == "mda" ? Adapter::mda : Adapter::vga;
        } else if (a == "--mouse") {
            std::string v = next();
            mouse = v == "iret" ? MouseDriver::iretStub : v == "present" ? MouseDriver::present
                  : v == "zero" ? MouseDriver::answersZero : MouseDriver::none;
        } else if (a == "--help" || a == "-h") { usage(); return 0; }
        else { usage(); return 64; }
    }
    // A long script's tones would fill memory for nothing when nobody asked for them.
    options.keepToneLog = !tonesPath.empty();
    HeadlessBackend backend(options);
    if (!scriptPath.empty()) {
        std::stringstream text;
        if (scriptPath == "-") text << std::cin.rdbuf();
        else {
            std::ifstream in(scriptPath);
            if (!in) { std::fprintf(stderr, "zarvoni-headless: cannot read %s\n", scriptPath.c_str()); return 66; }
            text << in.rdbuf();
        }
        std::string error = backend.loadScript(std::move(text).str());
        if (!error.empty()) { std::fprintf(stderr, "zarvoni-headless: %s\n", error.c_str()); return 65; }
    }
    Pc machine(backend, adapter);
    PcScope scope(machine);
    resetScreenState();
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
