// zarvoni-headless: runs the whole program on the emulated PC without a window, from a key
// script, on a virtual clock. Writes the final text screen (UTF-8) to standard output and,
// on request, screenshots, the tone log and the final screen to files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/headless_backend.h"
#include "platform/pc.h"
#include "apps/session/session.h"
#include "platform/png_writer.h"
#include "platform/recording.h"
#include "platform/whole_file.h"
#include "runtime/screen.h"
#include "startup/program.h"
#include "ui/texts.h"

using namespace zarvoni;

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: zarvoni-headless [--script FILE|-] [--tones FILE] [--screen FILE] [--final-shot FILE.png]\n"
                 "                        [--time-of-day SECONDS] [--adapter vga|ega|cga|hercules|mda]\n"
                 "                        [--mouse none|iret|present|zero] [--idle-limit SECONDS]\n"
                 "                        [--key-poll quantum|window] [--record FILE] [--verify]\n"
                 "                        [--language el|en]\n"
                 "Script steps, one a line: key NAME|CHAR, text UTF-8, wait SECONDS, idle, shot FILE.png,\n"
                 "mouse X Y BUTTONS. The exit code is the program's; 124 if it waited for a key after the\n"
                 "script ended; 2 for a bad option, script step or recording; 74 when an output\n"
                 "(--record, --tones, --screen, --final-shot, a shot step) could not be written.\n"
                 "--key-poll window runs the program on the window's rule: a run of empty key polls taken as\n"
                 "one, the program's time exactly as with the quantum (the default).\n"
                 "A recording (--record FILE) given as the script is replayed as fast as it goes;\n"
                 "its start sets the machine. --verify compares the replay with the recording's checks and\n"
                 "says whether it matched: exit code 0 if it did, 1 if not. --record FILE writes this run\n"
                 "as a recording. --language sets the language the program speaks (Greek, el, by default;\n"
                 "a replay speaks its recording's).\n");
}

// A bad option or script: one line that names it, and exit code 2. Thrown, so that what was
// made for the run (a recording's new file, a replay's copy) goes on the way out.
constexpr int kBadUsage = 2;
struct Refused {
    std::string why;
};
[[noreturn]] void refuse(const std::string& why) { throw Refused{why}; }

double secondsOption(const std::string& option, const std::string& text, double most) {
    if (std::optional<double> v = HeadlessBackend::parseSeconds(text, most)) return *v;
    refuse(option + " needs seconds from 0 to " + std::to_string(static_cast<long>(most)) + ", not '" + text + "'");
}

// A script or a recording is read whole, and only from a regular file (or -, standard input).
constexpr std::size_t kMostScriptBytes = 64u << 20;

std::string readScript(const std::string& path) {
    std::string text;
    if (path == "-") {
        char buffer[65536];
        while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
            text.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
            if (text.size() > kMostScriptBytes)
                refuse("the script on standard input is larger than " + std::to_string(kMostScriptBytes) + " bytes");
        }
        return text;
    }
    std::string why = readWholeFile(path, kMostScriptBytes, text);
    if (!why.empty()) refuse("cannot read the script " + path + ": " + why);
    return text;
}

// An output that cannot be written: one line naming it, and the run's exit code says so.
bool outputFailed = false;
void reportOutput(const std::string& path, const std::string& why) {
    if (why.empty()) return;
    std::fprintf(stderr, "zarvoni-headless: cannot write %s: %s\n", path.c_str(), why.c_str());
    outputFailed = true;
}

template <class T>
T choice(const std::string& option, const std::string& text, std::optional<T> (*byName)(const std::string&)) {
    if (std::optional<T> value = byName(text)) return *value;
    refuse("unknown " + option + " '" + text + "'");
}

}  // namespace

int run(int argc, char** argv) {
    std::string scriptPath, tonesPath, screenPath, finalShot, recordPath;
    bool verify = false;
    HeadlessBackend::Options options;
    Adapter adapter = Adapter::vga;
    MouseDriver mouse = MouseDriver::none;
    Language language = kDefaultLanguage;
    // kept on purpose: NOT-BUGS.md, «The headless driver refuses bad options and steps with exit code 2»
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
        else if (a == "--record") recordPath = next();
        else if (a == "--verify") verify = true;
        else if (a == "--time-of-day") {
            options.timeOfDay_s = secondsOption(a, next(), HeadlessBackend::kSecondsPerDay);
            if (options.timeOfDay_s >= HeadlessBackend::kSecondsPerDay) refuse("--time-of-day must be below 86400");
        } else if (a == "--idle-limit") options.idleLimit_s = secondsOption(a, next(), HeadlessBackend::kSecondsPerDay);
        else if (a == "--adapter") adapter = choice(a, next(), adapterByName);
        else if (a == "--mouse") mouse = choice(a, next(), mouseByName);
        else if (a == "--language") {
            std::string code = next();
            std::optional<Language> l = languageByCode(code);
            if (!l) refuse("--language needs " + std::string(languageCodesText()) + ", not '" + code + "'");
            language = *l;
        } else if (a == "--key-poll") {
            std::string rule = next();
            if (rule == "window") options.keyPollRule = EmulatedClock::KeyPollRule::window;
            else if (rule == "quantum") options.keyPollRule = EmulatedClock::KeyPollRule::quantum;
            else refuse("--key-poll needs quantum or window, not '" + rule + "'");
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else refuse("unknown option '" + a + "'");
    }
    // A long script's tones would fill memory for nothing when nobody asked for them.
    options.keepToneLog = !tonesPath.empty();
    HeadlessBackend backend(options);
    std::unique_ptr<SessionReplay> replay;
    ReplayDirectory replayDirectory;
    // Opened first: a refused recording is refused before anything is made.
    SessionRecorder recorder;
    SessionRecorder* recording = recordPath.empty() ? nullptr : &recorder;
    if (recording) {
        std::string error = recorder.open(recordPath);
        if (!error.empty()) refuse(error);
    }
    if (!scriptPath.empty()) {
        std::string text = readScript(scriptPath);
        if (isRecording(text)) {
            if (text.size() > Recording::kMostBytes)
                refuse(scriptPath + ": a recording of more than " + std::to_string(Recording::kMostBytes) + " bytes");
            Recording recording;
            std::string error = parseRecording(text, recording);
            if (!error.empty()) refuse(scriptPath + ": " + error);
            // The recording's machine, whatever the command line says.
            const RecordingStart& start = recording.start;
            backend.setTimeOfDayAtStart(start.timeOfDay_s);
            backend.setQuanta(start.quanta);
            adapter = start.adapter;
            mouse = start.mouse;
            if (std::string e = recordingLanguage(start, language); !e.empty()) refuse(scriptPath + ": " + e);
            std::string why = replayDirectory.prepare(start);
            if (!why.empty()) {
                std::fprintf(stderr, "zarvoni-headless: %s\n", why.c_str());
                return 1;
            }
            replay = std::make_unique<SessionReplay>(std::move(recording));
        } else {
            std::string error = backend.loadScript(std::move(text));
            if (!error.empty()) refuse(error);
        }
    }
    if (verify && !replay) refuse("--verify needs a recording as the script");
    Pc machine(backend, adapter);
    PcScope scope(machine);
    machine.installMouse(mouse);
    chooseLanguage(language);
    if (recording) recorder.writeStart(recordingStartOf(machine, backend.timeOfDayAtStart_s(), backend.quanta()));
    beginSession(machine, recording, replay.get());
    int code = 0;
    try {
        code = runProgram();
    } catch (const ScriptExhausted& e) {
        std::fprintf(stderr, "zarvoni-headless: the program waited for a key after the script ended (at %.3f s)\n",
                     e.at_s);
        code = 124;
    }
    endSession(machine, recording, replay.get(), code);
    if (replay) std::fprintf(stderr, "zarvoni-headless: %s\n", replay->verdict().c_str());
    // kept on purpose: NOT-BUGS.md, «The last text screen goes to standard output»
    std::string screen = machine.textScreenUtf8();
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    if (!backend.outputError().empty()) {
        std::fprintf(stderr, "zarvoni-headless: %s\n", backend.outputError().c_str());
        outputFailed = true;
    }
    if (recording && !recorder.error().empty()) {
        std::fprintf(stderr, "zarvoni-headless: %s\n", recorder.error().c_str());
        outputFailed = true;
    }
    // kept on purpose: NOT-BUGS.md, «zarvoni-par --write and the build tools write whole files, never through a link»
    constexpr auto kNewFile = WholeFileMode::asCreated(0666).orKept();
    if (!screenPath.empty()) reportOutput(screenPath, writeWholeFile(screenPath, screen, kNewFile));
    if (!finalShot.empty()) reportOutput(finalShot, writeScreenshot(finalShot));
    if (!tonesPath.empty()) {
        std::string out = "# frequency_hz start_s length_s\n";
        char line[96];
        for (const auto& t : backend.toneLog()) {
            std::snprintf(line, sizeof line, "%.3f %.6f %.6f\n", t.frequency_hz, t.start_s, t.length_s);
            out += line;
        }
        reportOutput(tonesPath, writeWholeFile(tonesPath, out, kNewFile));
    }
    if (outputFailed) return kOutputFailedExitCode;
    if (verify) return replay->matched() ? 0 : 1;
    return code;
}

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const Refused& r) {
        std::fprintf(stderr, "zarvoni-headless: %s (see --help)\n", r.why.c_str());
        return kBadUsage;
    }
}
