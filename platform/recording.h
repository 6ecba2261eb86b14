// Recordings of sessions: the inputs of a run with the point at which the program took each,
// so that any backend fed them takes the same path.
//
// An input is stamped with the boundary (the count of the program's polls and event
// services, `Pc::boundaries`) in whose call it reached the machine, and with the emulated
// time then; a replay hands it over at the same boundary. The file is plain text in the
// headless script's words, one line each, written as the run goes:
//
//   recording 3
//   start time-of-day 43200.000        seconds since midnight when the machine started
//   start date 2026-12-22              the host's date then (the program reads no date)
//   start seed 43200                   what the start-up seeds the random source with
//   start adapter vga                  vga ega cga hercules mda
//   start mouse present                none iret present zero
//   start key-poll window              window (the window's rule) or a quantum in seconds
//   start config 56342E300D0A…         ZARVONI.CFG's bytes in hex at the start, or none
//   start directory 2F6F70742F…        the program's directory in hex (its messages show it)
//   start language en                  the language the program speaks (none written: el)
//   at 1532 3.214286 key enter         key NAME | key code ASCII SCAN
//   at 1540 3.300000 text ν            one typed character: itself, or U+0020 (hex)
//   at 1600 3.400000 mouse 320 200 1   the pointer (driver pixels) and the buttons
//   at 2000 9.000000 quit              the window closed or the terminal interrupted
//   check 2100 10.000000 screen 1A2B3C4D coins 100 win 0 high 0
//   end 9000 60.000000 exit 0 screen 1A2B3C4D coins 100 win 0 high 0
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated_clock.h"

namespace zarvoni {

class Pc;
enum class Adapter : std::uint8_t;
enum class MouseDriver : std::uint8_t;

// The version a recording's first line gives. 2: the window's key polls end where the
// headless quantum's would, and its tick reads cost their quantum (1 replays otherwise).
// 3: a character written as a code is in hex, as the U+ notation means (2 wrote it in
// decimal, and is still read so).
constexpr int kRecordingVersion = 3;
constexpr int kOldestRecordingVersionRead = 2;

struct RecordedInput {
    enum class Kind : std::uint8_t { key, text, mouse, quit };
    Kind kind = Kind::key;
    std::uint8_t ascii = 0, scan = 0;
    char32_t unicode = 0;
    int x = 0, y = 0, buttons = 0;
};

// "key enter", "text ν", "mouse 1 2 0", "quit" …; parseInput gives "" or why not, reading
// the words of the recording version given.
std::string formatInput(const RecordedInput& input);
std::string parseInput(const std::string& step, RecordedInput& input, int version = kRecordingVersion);

struct RecordingStart {
    double timeOfDay_s = 12 * 3600.0;
    std::string date = "-";
    std::uint32_t seed = 0;
    Adapter adapter{};
    MouseDriver mouse{};
    // The rule of the program's polls: the window's, or the headless driver's quanta.
    EmulatedClock::Quanta quanta{};
    std::string config = "none";  // hex
    std::string directory;        // the program's directory, in hex; empty: not recorded
    std::string language = "el";  // its code; which codes there are is the program's to say
};

// The start's config and directory values: bytes in upper-case hex, and back from hex that
// the reader has taken.
std::string hexOfBytes(std::string_view bytes);
std::string bytesOfHex(std::string_view hex);

struct Recording {
    struct Entry {
        enum class Kind : std::uint8_t { input, check, end } kind = Kind::input;
        int line = 0;
        std::uint64_t boundary = 0;
        std::string time;  // as written: the replay compares the text
        RecordedInput input;
        std::string state;  // of a check or the end: "screen … coins …"
        int exitCode = 0;
    };
    int version = kRecordingVersion;  // as its first line gives
    RecordingStart start;
    std::vector<Entry> entries;
    bool complete = false;  // ends with its end line

    // What a recording may hold. It comes from anyone (a bug report), so every value is one a
    // run could have written: a file a replay holds whole in memory, a ZARVONI.CFG as large
    // as the recorder copies, a directory a host path can be, times and boundaries that a
    // run reaches (115 days; a count exact in a double).
    static constexpr std::size_t kMostBytes = 16u << 20;
    static constexpr std::size_t kMostConfigBytes = 4096;
    static constexpr std::size_t kMostDirectoryBytes = 4096;
    static constexpr double kLatestTime_s = 1e7;
    static constexpr std::uint64_t kLatestBoundary = std::uint64_t{1} << 53;
};

// The machine's names as recordings and command lines write them.
const char* nameOfAdapter(Adapter a);
std::optional<Adapter> adapterByName(const std::string& name);
const char* nameOfMouse(MouseDriver m);
std::optional<MouseDriver> mouseByName(const std::string& name);

// True when the text's first line that is not a comment is "recording" and a version.
bool isRecording(const std::string& text);
// Returns "" or "line N: why" for a file that is not a recording or a damaged one.
std::string parseRecording(const std::string& text, Recording& out);

// CRC-32 of what the screen shows: the mode, the video memory in use, the colours, the
// cursor and the mouse pointer.
std::uint32_t screenCrc(Pc& machine);
// The time a line carries, as both writer and replay format it.
std::string formatTime(double t_s);
// The moment a line's time stands for, between now and the end a poll's rule gives: either
// of them when it reads as one of them, else the time as written (exact for whole
// milliseconds, where a key wait cut short by input ends).
double timeAsRecorded(const std::string& text, double now_s, double ruleEnd_s);
// The screen's CRC-32 and, when a probe is given, what it adds (the machine's boxes).
std::string machineCheck(Pc& machine, const std::function<std::string()>& probe);

// Writes the session as it goes; every line reaches the file as it is made, so a run cut
// short by a crash or a kill leaves a recording that replays up to that point. The file is
// held under an exclusive lock from open() on, so a second run recording into it is refused,
// and an existing file is emptied only when the session begins (writeStart). A line the disk
// has no room for is taken back whole and the recording ends there (error() says why).
class SessionRecorder {
public:
    SessionRecorder() = default;
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Returns "" or why the file cannot be written: not a regular file (a link there is not
    // followed), or another run is recording into it.
    std::string open(const std::string& path);
    void setStateProbe(std::function<std::string()> probe) { probe_ = std::move(probe); }
    void writeStart(const RecordingStart& start);

    // Called by the Pc: an input taken at a boundary; a boundary reached.
    void input(std::uint64_t boundary, double t_s, const RecordedInput& in);
    void boundary(Pc& machine, std::uint64_t boundary, bool keyPoll);
    // The run's end, with the program's exit code.
    void finish(Pc& machine, int exitCode);

    static constexpr double kCheckEvery_s = 0.5;
    // "" or why the recording stopped before its end ("cannot write FILE: No space left on device").
    const std::string& error() const { return error_; }

private:
    void write(const std::string& line);
    int fd_ = -1;
    std::string path_, error_;
    off_t written_ = 0;
    bool created_ = false, started_ = false;
    double lastCheck_s_ = 0;
    std::function<std::string()> probe_;
};

// Hands a recording's inputs to the machine at their boundaries and compares its checks.
class SessionReplay {
public:
    explicit SessionReplay(Recording recording) : recording_(std::move(recording)) {}
    void setStateProbe(std::function<std::string()> probe) { probe_ = std::move(probe); }

    const Recording& recording() const { return recording_; }
    // Before the run: the machine's clock must give the recorded seed.
    void begin(Pc& machine);
    // Called by the Pc at every boundary; may throw QuitRequested (a recorded quit).
    void boundary(Pc& machine, std::uint64_t boundary);
    // True while an input is still to come that the program, at now_s, can yet take as
    // recorded (once its time has passed the replay can no longer match it), or the end of
    // a run that timed out.
    bool pending(double now_s);
    // True when the inputs are spent and the recorded run ended at this boundary (or
    // before), where it was waiting for a key: the headless driver's time-out.
    bool timedOutBy(std::uint64_t boundary) const;
    static constexpr int kTimedOutExitCode = 124;
    // When the next recorded input comes at the boundary after this one: where the key poll
    // now running ended in the recorded run (see timeAsRecorded); else nothing.
    std::function<double(double, double)> pollEnd(std::uint64_t boundary) const;
    // At the run's end: compares it with the end line. Then matched() and verdict().
    void finish(Pc& machine, int exitCode);
    bool matched() const { return mismatch_.empty(); }
    // One line: that the replay matched, or where and how it first differed.
    std::string verdict() const;

private:
    void differs(const Recording::Entry& e, const std::string& why);

    Recording recording_;
    std::size_t next_ = 0;
    std::size_t checkedUpTo_ = SIZE_MAX;  // of a recording cut short: the entries the run reached
    std::size_t nextInput_ = SIZE_MAX;    // the next input entry at or after next_, once looked for
    double nextInputTime_s_ = -1;
    std::string mismatch_;
    std::function<std::string()> probe_;
    int checks_ = 0;
};

}  // namespace zarvoni
