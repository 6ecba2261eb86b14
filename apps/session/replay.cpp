// A whole replay checked without a window.
#include <string>

#include "apps/session/session.h"
#include "dos/host.h"
#include "platform/headless_backend.h"
#include "startup/program.h"
#include "startup/startup.h"
#include "ui/texts.h"

namespace zarvoni {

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
