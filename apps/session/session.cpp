#include "apps/session/session.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "machine/machine_state.h"
#include "dos/host.h"
#include "startup/startup.h"

namespace zarvoni {

namespace {

// The machine's boxes as a check compares them: coins, win and the upper game's credit.
std::string machineBoxes() {
    const MachineState& m = machineState();
    std::ostringstream out;
    out.precision(17);
    out << "coins " << m.coins << " win " << m.win << " high " << m.upperCredit;
    return out.str();
}

std::string today() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    return buffer;
}

constexpr const char* kConfigurationFile = "ZARVONI.CFG";

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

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

std::string recordingLanguage(const RecordingStart& start, Language& language) {
    std::optional<Language> l = languageByCode(start.language);
    if (!l) return "the recording's language '" + start.language + "' is not one this program speaks (" +
                   std::string(languageCodesText()) + ")";
    language = *l;
    return "";
}

RecordingStart recordingStartOf(Pc& machine, double timeOfDay_s, const EmulatedClock::Quanta& quanta) {
    RecordingStart s;
    s.timeOfDay_s = timeOfDay_s;
    s.date = today();
    s.seed = machine.clockSeed();
    s.adapter = machine.adapter();
    s.mouse = machine.mouseDriver();
    s.quanta = quanta;
    s.directory = hexOf(getProgramDirectory());
    s.language = codeOfLanguage(currentLanguage());
    std::ifstream cfg(hostPathOf(getProgramDirectory() + kConfigurationFile), std::ios::binary);
    if (cfg) {
        std::stringstream bytes;
        bytes << cfg.rdbuf();
        s.config = hexOf(bytes.str().substr(0, 4096));
    }
    return s;
}

void beginSession(Pc& machine, SessionRecorder* recorder, SessionReplay* replay) {
    if (recorder) {
        recorder->setStateProbe(machineBoxes);
        machine.setRecorder(recorder);
    }
    if (replay) {
        replay->setStateProbe(machineBoxes);
        replay->begin(machine);
        machine.setReplay(replay);
    }
}

void endSession(Pc& machine, SessionRecorder* recorder, SessionReplay* replay, int exitCode) {
    machine.setRecorder(nullptr);
    machine.setReplay(nullptr);
    if (recorder) recorder->finish(machine, exitCode);
    if (replay) replay->finish(machine, exitCode);
}

}  // namespace zarvoni
