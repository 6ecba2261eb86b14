#include "apps/session/session.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

#include "machine/machine_state.h"
#include "dos/host.h"
#include "platform/whole_file.h"
#include "startup/startup.h"

namespace zarvoni {

namespace {

// The machine's boxes as a check compares them: coins, win and the upper game's credit.
std::string machineBoxes() {
    const MachineState& m = machineState();
    // As a stream writes them at 17 digits; printf's way costs the page far less than iostreams.
    char out[96];
    std::snprintf(out, sizeof out, "coins %.17g win %.17g high %.17g", m.coins, m.win, m.upperCredit);
    return out;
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

}  // namespace

std::string recordingLanguage(const RecordingStart& start, Language& language) {
    std::optional<Language> l = languageByCode(start.language);
    if (!l)
        return "the recording's language '" + start.language + "' is not one this program speaks (" +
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
    s.directory = hexOfBytes(getProgramDirectory());
    s.language = codeOfLanguage(currentLanguage());
    // As the program will find it; not a regular file (a FIFO is never waited on), it is none.
    std::string bytes;
    if (readWholeFile(hostPathOf(getProgramDirectory() + kConfigurationFile), 1u << 20, bytes).empty())
        s.config = hexOfBytes(bytes.substr(0, Recording::kMostConfigBytes));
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
