// zarvoni: the game in a window. Runs the program on the emulated PC with the SDL window,
// keyboard, mouse and speaker; at the end writes the last text screen (UTF-8) to standard
// output, where DOS would have left it on the screen, and exits with the program's code.
// A bad command line, or a recording to replay that is damaged, ends the run with exit code 2
// before the window opens.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/session/session.h"
#include "apps/window/command_line.h"
#include "apps/window/window_backend.h"
#include "apps/window/window_options.h"
#include "platform/pc.h"
#include "platform/recording.h"
#include "platform/whole_file.h"
#include "runtime/screen.h"
#include "startup/program.h"

using namespace zarvoni;

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    CommandLineResult command = parseCommandLine(args);
    if (!command.error.empty()) {
        std::fprintf(stderr, "%s\n", command.error.c_str());
        return kBadCommandLineExitCode;
    }
    if (command.options.showHelp || command.options.showVersion) {
        std::string text = command.options.showHelp ? usageText() : versionText();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    // The port's own options: as remembered, with the command line's over them for this run.
    std::string optionsPath = windowOptionsPath([](const char* name) -> const char* { return std::getenv(name); });
    std::string message;
    WindowOptions remembered = loadWindowOptions(optionsPath, message);
    // A damaged file is left as it is for the player to mend: nothing is written over it.
    bool keepTheFile = !message.empty() || optionsPath.empty();
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    WindowOptions started = withCommandLine(remembered, command.options);
    // A recording to replay is read whole, and a damaged one refused, before the window opens.
    std::unique_ptr<SessionReplay> replay;
    Language language = started.language;  // a replay speaks its recording's
    const std::string& replayPath =
        command.options.verifyPath.empty() ? command.options.replayPath : command.options.verifyPath;
    if (!replayPath.empty()) {
        std::string text;
        std::string error = readWholeFile(replayPath, Recording::kMostBytes, text);
        Recording recording;
        error = !error.empty() ? "cannot read it: " + error : parseRecording(text, recording);
        if (error.empty()) error = recordingLanguage(recording.start, language);
        if (!error.empty()) {
            std::fprintf(stderr, "zarvoni: %s: %s\n", replayPath.c_str(), error.c_str());
            return kBadCommandLineExitCode;
        }
        // Checked without a window: the verdict, and 0 when it matched, 1 when not.
        if (!command.options.verifyPath.empty()) {
            std::string verdict;
            bool matched = verifyRecording(std::move(recording), verdict);
            std::printf("zarvoni: %s: %s\n", replayPath.c_str(), verdict.c_str());
            return matched ? 0 : 1;
        }
        replay = std::make_unique<SessionReplay>(std::move(recording));
    }
    SessionRecorder recorder;
    SessionRecorder* recording = command.options.recordPath.empty() ? nullptr : &recorder;
    if (recording) {
        std::string error = recorder.open(command.options.recordPath);
        if (!error.empty()) {
            std::fprintf(stderr, "zarvoni: %s\n", error.c_str());
            return kBadCommandLineExitCode;
        }
    }
    std::unique_ptr<WindowBackend> backend;
    try {
        backend = std::make_unique<WindowBackend>(started);
    } catch (const WindowUnavailable& e) {
        std::fprintf(stderr, "zarvoni: cannot open the window: %s\n", e.what());
        return 1;
    }
    // As the window really opened (a size too large for the desktop made smaller).
    WindowOptions opened = backend->options();
    opened.language = started.language;  // the program's, not the window's
    Adapter adapter = Adapter::vga;
    MouseDriver mouse = MouseDriver::present;
    // A replay plays on the recording's machine, in a copy of the program's directory with
    // the recording's ZARVONI.CFG, so the player's own files are neither needed nor touched.
    ReplayDirectory replayDirectory;
    Pc* running = nullptr;  // the machine, once it is made
    if (replay) {
        const RecordingStart& start = replay->recording().start;
        backend->setTimeOfDayAtStart(start.timeOfDay_s);
        backend->setQuanta(start.quanta);
        // A recording cut short (a crash, a kill) ends once the run is past its last line; a
        // whole one at its end.
        backend->playAsDemo([&replay, &running](double now_s) {
            const Recording& r = replay->recording();
            return !r.complete && !replay->pending(now_s) && running &&
                   (r.entries.empty() || running->boundaries() > r.entries.back().boundary);
        });
        adapter = start.adapter;
        mouse = start.mouse;
        std::string why = replayDirectory.prepare(start);
        if (!why.empty()) {
            std::fprintf(stderr, "zarvoni: %s\n", why.c_str());
            return 1;
        }
    }
    Pc machine(*backend, adapter);
    running = &machine;
    PcScope scope(machine);
    machine.installMouse(mouse);
    chooseLanguage(language);
    // For bench/window_pace.sh: each changed picture's moment on the host's clock and on the
    // program's clock, on standard error.
    if (const char* log = std::getenv("ZARVONI_FRAME_LOG"); log && *log) {
        backend->watchFrames([&machine, shown = std::uint32_t{0}](double host_s, double program_s) mutable {
            std::uint32_t crc = screenCrc(machine);
            if (crc == shown) return;
            shown = crc;
            std::fprintf(stderr, "zarvoni-frame %.6f %.6f %08X\n", host_s, program_s, static_cast<unsigned>(crc));
        });
    }
    if (recording) recorder.writeStart(recordingStartOf(machine, backend->timeOfDayAtStart_s(), backend->quanta()));
    beginSession(machine, recording, replay.get());
    int code = 0;
    try {
        code = runProgram();
    } catch (const QuitRequested&) {
        code = 0;  // closed or interrupted where nothing else turned it into the normal exit
    }
    endSession(machine, recording, replay.get(), code);
    if (replay)
        std::fprintf(stderr, "zarvoni: %s\n",
                     backend->quitAsked() ? "the demo was ended by the player" : replay->verdict().c_str());
    // kept on purpose: NOT-BUGS.md, «The last text screen goes to standard output»
    std::string screen = machine.textScreenUtf8();
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    std::fflush(stdout);
    WindowOptions ended = backend->options();
    // kept on purpose: NOT-BUGS.md, «The window's --language holds until another is given»
    ended.language = started.language;
    WindowOptions remember = optionsToRemember(remembered, opened, ended, command.options);
    if (!keepTheFile && remember != remembered && !saveWindowOptions(optionsPath, remember, message))
        std::fprintf(stderr, "%s\n", message.c_str());
    if (recording && !recorder.error().empty()) {
        std::fprintf(stderr, "zarvoni: %s\n", recorder.error().c_str());
        return kOutputFailedExitCode;
    }
    return code;
}
