// Replays: the directory a replay runs in, and a whole replay checked without a window.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/session/session.h"
#include "dos/host.h"
#include "platform/headless_backend.h"
#include "startup/program.h"
#include "startup/startup.h"
#include "ui/texts.h"

namespace zarvoni {

namespace {

constexpr const char* kConfigurationFile = "ZARVONI.CFG";

std::string bytesOf(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

ReplayDirectory::~ReplayDirectory() {
    if (path_.empty()) return;
    overrideRunningProgramPath("");
    showProgramDirectoryAs("");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReplayDirectory::prepare(const RecordingStart& start) {
    namespace fs = std::filesystem;
    std::string program = runningProgramPath();
    std::string from = getProgramDirectory();
    std::string pattern = (fs::temp_directory_path() / "zarvoni-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return "cannot make a directory for the replay";
    path_ = pattern;
    std::error_code ec;
    std::string copy = path_ + "/" + fs::path(program).filename().string();
    fs::copy_file(program, copy, ec);
    if (ec) return "cannot copy " + program + ": " + ec.message();
    for (const auto& entry : fs::directory_iterator(from.empty() ? "." : from, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("ZARVONI.", 0) != 0 || name == kConfigurationFile || !entry.is_regular_file()) continue;
        fs::copy_file(entry.path(), path_ + "/" + name, ec);
        if (ec) return "cannot copy " + entry.path().string() + ": " + ec.message();
    }
    if (start.config != "none") {
        std::ofstream cfg(path_ + "/" + kConfigurationFile, std::ios::binary);
        cfg << bytesOf(start.config);
        if (!cfg) return "cannot write the recording's configuration";
    }
    overrideRunningProgramPath(copy);
    // A first start asks to create ZARVONI.CFG naming the directory: the recorded one.
    if (!start.directory.empty()) showProgramDirectoryAs(bytesOf(start.directory));
    return "";
}

bool verifyRecording(Recording recording, std::string& verdict) {
    HeadlessBackend backend;
    const RecordingStart& start = recording.start;
    Language language = kDefaultLanguage;
    if (std::string why = recordingLanguage(start, language); !why.empty()) {
        verdict = why;
        return false;
    }
    backend.setTimeOfDayAtStart(start.timeOfDay_s);
    backend.setQuanta(start.quanta);
    ReplayDirectory directory;
    if (std::string why = directory.prepare(start); !why.empty()) {
        verdict = why;
        return false;
    }
    SessionReplay replay(std::move(recording));
    Pc machine(backend, start.adapter);
    PcScope scope(machine);
    machine.installMouse(start.mouse);
    chooseLanguage(language);
    beginSession(machine, nullptr, &replay);
    int code = 0;
    try {
        code = runProgram();
    } catch (const ScriptExhausted&) {
        code = 0;  // a recording cut short: the program waits on where it ended
    }
    endSession(machine, nullptr, &replay, code);
    verdict = replay.verdict();
    return replay.matched();
}

}  // namespace zarvoni
