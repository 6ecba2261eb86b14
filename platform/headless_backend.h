// The headless backend: a virtual clock, keys from a script, a log of every tone and PNG
// screenshots. Used by tests, benchmarks and the zarvoni-headless driver; a run that would
// take minutes at the machine takes milliseconds here.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/emulated_clock.h"
#include "platform/tone_schedule.h"

namespace zarvoni {

// Thrown when the program waits for a key that the script will never give. Not a
// std::exception, so the program's own error trap lets it through.
struct ScriptExhausted {
    double at_s = 0;
};

class HeadlessBackend : public Backend {
public:
    struct Options {
        double timeOfDay_s = 12 * 3600.0;  // noon, unless a test needs midnight
        double keyPollQuantum_s = 0.001;   // what one empty key poll costs
        double busyQuantum_s = 0.000001;   // one read of a display port
        double tickQuantum_s = 0.00005;    // one read of the tick count
        // The window's rule for the polls instead (a replay of a run in the window).
        EmulatedClock::KeyPollRule keyPollRule = EmulatedClock::KeyPollRule::quantum;
        double idleLimit_s = 600;  // waiting this long after the script ends: give up
        bool keepToneLog = true;
    };

    HeadlessBackend() : HeadlessBackend(Options{}) {}
    explicit HeadlessBackend(Options options);

    // ---- the script: steps run in order as the program runs --------------------------
    void key(std::uint8_t ascii, std::uint8_t scan = 0);
    void extendedKey(std::uint8_t scan) { key(0, scan); }
    void text(const std::string& utf8);       // each character typed as a key
    void wait(double seconds);                // virtual time passes before the next step
    void waitForIdle();                       // until the program polls an empty keyboard
    void call(std::function<void()> action);  // runs inside the program, at a boundary
    bool scriptDone() const { return script_.empty(); }
    // "" or the first screenshot of the script that could not be written, and why.
    const std::string& outputError() const { return outputError_; }

    // Parses a script text: one step a line — `key enter|esc|tab|backspace|space|up|down|
    // left|right|home|end|insert|delete|f1..f10|<char>`, `text <utf-8>`, `wait <seconds>`,
    // `at <seconds on the clock>`, `idle`, `shot <file.png>`, `mouse <x> <y> <buttons>`;
    // '#' starts a comment. With `at`, a run recorded elsewhere (the browser) is replayed
    // with every key at the time it was given there.
    // Returns an error message, or "" when it parsed.
    std::string loadScript(std::string script);
    // A number of seconds as a script or option gives it: the whole text a finite number from
    // 0 to `most`. Anything else would make a run that never ends.
    static constexpr double kSecondsPerDay = 86400;
    static std::optional<double> parseSeconds(const std::string& text, double most = kSecondsPerDay);

    const std::vector<ToneRecord>& toneLog() const { return toneLog_; }
    void clearToneLog() { toneLog_.clear(); }
    void setNow(double t_s) { clock_.set(t_s); }
    void setTimeOfDayAtStart(double t_s) { options_.timeOfDay_s = t_s; }
    // The rule the polls follow (a replay takes the recording's).
    void setQuanta(EmulatedClock::Quanta quanta) { clock_.setQuanta(quanta); }
    const EmulatedClock::Quanta& quanta() const { return clock_.quanta(); }

    // Backend
    void attach(Pc& pc) override { pc_ = &pc; }
    double now_s() override { return clock_.now_s(); }
    double timeOfDayAtStart_s() override { return options_.timeOfDay_s; }
    void idle(IdleKind kind) override;
    void waitUntil(double t_s) override;
    void frame() override;
    void pump() override;
    std::uint64_t queueTone(double frequency_hz, double duration_s) override;
    bool toneDone(std::uint64_t tone) override { return schedule_.done(tone, clock_.now_s()); }
    int tonesPending() override { return schedule_.pending(clock_.now_s()); }
    void waitTone(std::uint64_t tone) override { waitUntil(schedule_.endOf(tone)); }

private:
    struct ScriptText {
        std::string text;
        std::size_t offset = 0;
        int line = 0;
    };
    struct Step {
        enum class Kind { key, wait, at, idle, call, shot, mouse, script } kind = Kind::key;
        std::uint8_t ascii = 0, scan = 0;
        char32_t unicode = 0;
        double seconds = 0;
        std::function<void()> action;
        std::string path;
        int x = 0, y = 0, buttons = 0;
        std::shared_ptr<ScriptText> script;  // the rest of a loaded script, not yet read
    };
    static std::string parseLine(std::string line, int number, std::deque<Step>& out);
    bool expandScript();
    bool windowRule() const { return pc_ && clock_.quanta().keyPoll == EmulatedClock::KeyPollRule::window; }
    void runScript(bool programIdle);
    // When the script next gives the program something, on the window's rule.
    double scriptDue_s() const;

    Options options_;
    Pc* pc_ = nullptr;
    EmulatedClock clock_;
    std::deque<Step> script_;
    double stepStarted_s_ = -1;
    double idleSince_s_ = -1;
    bool inScript_ = false;
    ToneSchedule schedule_;
    std::vector<ToneRecord> toneLog_;
    std::string outputError_;
};

}  // namespace zarvoni
