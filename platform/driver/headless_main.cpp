// zarvoni-headless: runs the whole program on the emulated PC without a window, from a key
// script, on a virtual clock. Writes the final text screen (UTF-8) to standard output and,
// on request, screenshots, the tone log and the final screen to files.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "graphics/screen.h"
#include "platform/headless_backend.h"
#include "platform/pc.h"
#include "platform/png_writer.h"
#include "platform/recording.h"
#include "startup/program.h"
#include "startup/session.h"

using namespace zarvoni;

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: zarvoni-headless [--script FILE|-] [--tones FILE] [--screen FILE] [--final-shot FILE.png]\n"
                 "                        [--time-of-day SECONDS] [--adapter vga|ega|cga|hercules|mda]\n"
                 "                        [--mouse none|iret|present|zero] [--idle-limit SECONDS]\n"
                 "                        [--record FILE] [--verify]\n"
                 "Script steps, one a line: key NAME|CHAR, text UTF-8, wait SECONDS, idle, shot FILE.png,\n"
                 "mouse X Y BUTTONS. The exit code is the program's; 124 if it waited for a key after the\n"
                 "script ended. A recording (zarvoni --record) given as the script is replayed: its start\n"
                 "sets the machine, and --verify compares the replay with it (exit code 0 matched, 1 not).\n"
                 "--record FILE writes the run as a recording.\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath, tonesPath, screenPath, finalShot, recordPath;
    bool verify = false;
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
        else if (a == "--record") recordPath = next();
        else if (a == "--verify") verify = true;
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
    HeadlessBackend backend(options);
    std::unique_ptr<SessionReplay> replay;
    ReplayDirectory replayDirectory;
    if (!scriptPath.empty()) {
        std::stringstream text;
        if (scriptPath == "-") text << std::cin.rdbuf();
        else {
            std::ifstream in(scriptPath);
            if (!in) { std::fprintf(stderr, "zarvoni-headless: cannot read %s\n", scriptPath.c_str()); return 66; }
            text << in.rdbuf();
        }
        if (isRecording(text.str())) {
            Recording recording;
            std::string error = parseRecording(text.str(), recording);
            if (!error.empty()) {
                std::fprintf(stderr, "zarvoni-headless: %s: %s\n", scriptPath.c_str(), error.c_str());
                return 2;
            }
            // The recording's machine, whatever the command line says.
            const RecordingStart& start = recording.start;
            backend.setTimeOfDayAtStart(start.timeOfDay_s);
            backend.setKeyPollToFrame(start.keyPollToFrame);
            backend.setKeyPollQuantum(start.keyPollQuantum_s);
            adapter = start.adapter;
            mouse = start.mouse;
            std::string why = replayDirectory.prepare(start);
            if (!why.empty()) {
                std::fprintf(stderr, "zarvoni-headless: %s\n", why.c_str());
                return 1;
            }
            replay = std::make_unique<SessionReplay>(std::move(recording));
        } else {
            std::string error = backend.loadScript(text.str());
            if (!error.empty()) { std::fprintf(stderr, "zarvoni-headless: %s\n", error.c_str()); return 65; }
        }
    }
    if (verify && !replay) {
        std::fprintf(stderr, "zarvoni-headless: --verify needs a recording as the script\n");
        return 2;
    }
    SessionRecorder recorder;
    if (!recordPath.empty()) {
        std::string error = recorder.open(recordPath);
        if (!error.empty()) { std::fprintf(stderr, "zarvoni-headless: %s\n", error.c_str()); return 73; }
    }
    Pc machine(backend, adapter);
    PcScope scope(machine);
    resetScreenState();
    machine.installMouse(mouse);
    if (!recordPath.empty())
        recorder.writeStart(recordingStartOf(machine, backend.timeOfDayAtStart_s(), options.keyPollToFrame, options.keyPollQuantum_s));
    beginSession(machine, recordPath.empty() ? nullptr : &recorder, replay.get());
    int code = 0;
    try {
        code = runProgram();
    } catch (const ScriptExhausted& e) {
        std::fprintf(stderr, "zarvoni-headless: the program waited for a key after the script ended (at %.3f s)\n", e.at_s);
        code = 124;
    }
    endSession(machine, recordPath.empty() ? nullptr : &recorder, replay.get(), code);
    if (replay) std::fprintf(stderr, "zarvoni-headless: %s\n", replay->verdict().c_str());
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
    if (verify) return replay->matched() ? 0 : 1;
    return code;
}
