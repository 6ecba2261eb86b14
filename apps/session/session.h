// Recording and replaying a whole run, for the programs that start one (the headless driver, the window):
// what the recording's checks read of the machine besides the screen, and the steps before
// and after the run.
#pragma once

#include <string>

#include "platform/pc.h"
#include "platform/recording.h"
#include "ui/texts.h"

namespace zarvoni {

// The start of a recording made on this machine: its clock, adapter and mouse as they are.
RecordingStart recordingStartOf(Pc& machine, double timeOfDay_s, const EmulatedClock::Quanta& quanta);

// The language a replay speaks: the recording's. Returns "" or why it cannot be spoken.
std::string recordingLanguage(const RecordingStart& start, Language& language);

// A replay runs in a directory of its own: a copy of the running program and its data files,
// with the recording's ZARVONI.CFG (or none), so that it neither depends on nor changes the
// player's files. The program is pointed there until the object goes, which removes it.
class ReplayDirectory {
public:
    ReplayDirectory() = default;
    ~ReplayDirectory();
    ReplayDirectory(const ReplayDirectory&) = delete;
    ReplayDirectory& operator=(const ReplayDirectory&) = delete;
    // Returns "" or why it could not be made.
    std::string prepare(const RecordingStart& start);

private:
    std::string path_;
};

// Attaches the recorder or the replay (either may be null) before runProgram, and ends them
// after it with the program's exit code.
void beginSession(Pc& machine, SessionRecorder* recorder, SessionReplay* replay);
void endSession(Pc& machine, SessionRecorder* recorder, SessionReplay* replay, int exitCode);

}  // namespace zarvoni
