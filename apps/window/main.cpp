// zarvoni: the game in a window. Runs the program on the emulated PC with the SDL window,
// keyboard, mouse and speaker; at the end writes the last text screen (UTF-8) to standard
// output, where DOS would have left it on the screen, and exits with the program's code.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "apps/session/session.h"
#include "apps/window/window_backend.h"
#include "platform/pc.h"
#include "platform/recording.h"
#include "runtime/screen.h"
#include "startup/program.h"

using namespace zarvoni;

namespace {

struct Options {
    std::string recordPath, replayPath;
    double timeOfDay_s = -1;  // the host's unless given
};

// Returns "" or the one-line message for a bad command line.
std::string parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--record") {
            if (!value(o.recordPath) || o.recordPath.empty()) return "--record needs a file name";
        } else if (a == "--replay") {
            if (!value(o.replayPath) || o.replayPath.empty()) return "--replay needs a file name";
        } else if (a == "--time-of-day") {
            char* end = nullptr;
            if (!value(v)) return "--time-of-day needs seconds since midnight";
            o.timeOfDay_s = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || !(o.timeOfDay_s >= 0 && o.timeOfDay_s < 86400)) return "--time-of-day needs seconds since midnight (0 to 86399)";
        } else {
            return "unknown option '" + a + "'";
        }
    }
    if (!o.recordPath.empty() && !o.replayPath.empty()) return "--record and --replay cannot go together";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string bad = parseOptions(argc, argv, options);
    if (!bad.empty()) {
        std::fprintf(stderr, "zarvoni: %s\n", bad.c_str());
        return 2;
    }
    std::unique_ptr<SessionReplay> replay;
    ReplayDirectory replayDirectory;
    if (!options.replayPath.empty()) {
        Recording recording;
        std::string why = loadRecording(options.replayPath, recording);
        if (!why.empty()) {
            std::fprintf(stderr, "zarvoni: %s\n", why.c_str());
            return 2;
        }
        why = replayDirectory.prepare(recording.start);
        if (!why.empty()) {
            std::fprintf(stderr, "zarvoni: %s\n", why.c_str());
            return 1;
        }
        replay = std::make_unique<SessionReplay>(std::move(recording));
        replay->setEndWhenCutShort(true);
    }
    SessionRecorder recorder;
    if (!options.recordPath.empty()) {
        std::string why = recorder.open(options.recordPath);
        if (!why.empty()) {
            std::fprintf(stderr, "zarvoni: %s\n", why.c_str());
            return 2;
        }
    }
    std::unique_ptr<WindowBackend> backend;
    try {
        backend = std::make_unique<WindowBackend>();
    } catch (const WindowUnavailable& e) {
        std::fprintf(stderr, "zarvoni: cannot open the window: %s\n", e.what());
        return 1;
    }
    Adapter adapter = Adapter::vga;
    MouseDriver mouse = MouseDriver::present;
    if (replay) {
        const RecordingStart& start = replay->recording().start;
        backend->setTimeOfDayAtStart(start.timeOfDay_s);
        backend->setKeyPollRule(start.keyPollToFrame, start.keyPollQuantum_s);
        backend->setDemo(true);
        adapter = start.adapter;
        mouse = start.mouse;
    } else {
        double tod = options.timeOfDay_s >= 0 ? options.timeOfDay_s : backend->timeOfDayAtStart_s();
        // Whole milliseconds: the recording writes them, and its replay starts from exactly this.
        backend->setTimeOfDayAtStart(std::floor(tod * 1000.0) / 1000.0);
    }
    Pc machine(*backend, adapter);
    PcScope scope(machine);
    machine.installMouse(mouse);
    SessionRecorder* recording = options.recordPath.empty() ? nullptr : &recorder;
    if (recording) recorder.writeStart(recordingStartOf(machine, backend->timeOfDayAtStart_s(), true, 0.001));
    beginSession(machine, recording, replay.get());
    int code = 0;
    try {
        code = runProgram();
    } catch (const QuitRequested&) {
        code = 0;  // closed or interrupted where nothing else turned it into the normal exit
    }
    endSession(machine, recording, replay.get(), code);
    std::string screen = machine.textScreenUtf8();
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    std::fflush(stdout);
    if (replay && backend->demoEndedByKey()) {
        std::fprintf(stderr, "zarvoni: the demo was ended by a key\n");
        return 0;
    }
    if (replay) {
        std::fprintf(stderr, "zarvoni: %s\n", replay->verdict().c_str());
        return replay->matched() ? 0 : 1;
    }
    return code;
}
