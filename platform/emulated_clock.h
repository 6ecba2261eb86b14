// The machine's own clock: it moves only by what the program does (a poll costs a quantum,
// a wait jumps to its end, a frame to the next 70 Hz boundary), never by the host's time.
// Every backend keeps it by the same rules, so a run fed the same inputs at the same points
// takes the same path in a window, headless or replayed; the window only paces it against
// the wall clock.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/backend.h"

namespace zarvoni {

// What an empty key poll on the window's rule needs to know of the program: when it next has
// something to do by itself, and what it said of a wait of its own between key polls.
struct ProgramWaits {
    double nextDue_s = HUGE_VAL;   // its timer
    double inputDue_s = HUGE_VAL;  // the next input a script gives
    double clockDue_s = HUGE_VAL, clockDueSaid_s = -1;
    double lastClockRead_s = -1;
    std::uint64_t inputs = 0;  // how many inputs and event handlers the program has had so far
    // A replay: where the poll ends that the next recorded input follows, given the end the
    // rule would give it (none when the next input does not follow this poll).
    std::function<double(double now_s, double ruleEnd_s)> replayEnd;
};

class EmulatedClock {
public:
    enum class KeyPollRule : std::uint8_t {
        quantum,  // an empty key poll costs its quantum (the headless driver's scripts)
        // A run of empty key polls, and nothing else, is taken as one poll that lasts until
        // the program next has something to do or input comes, ending where the quantum's
        // polls would have seen it: only the host's sleeps differ, never the program's time.
        window,
    };
    struct Quanta {
        double keyPoll_s = 0.001;  // what one empty key poll costs
        double busy_s = 0.000001;  // one read of a display port
        double tick_s = 0.00005;   // one read of the tick count
        KeyPollRule keyPoll = KeyPollRule::quantum;
    };
    static constexpr double kFrameHz = 70.0;  // the VGA's refresh in the text and 320 × 200 modes

    EmulatedClock() = default;
    explicit EmulatedClock(Quanta quanta) : quanta_(quanta) {}

    double now_s() const { return now_s_; }
    void set(double t_s) { now_s_ = t_s; }
    const Quanta& quanta() const { return quanta_; }
    void setQuanta(Quanta q) { quanta_ = q; }

    static double nextFrameBoundary_s(double t_s) { return (std::floor(t_s * kFrameHz + 1e-9) + 1.0) / kFrameHz; }

    // One poll that found nothing to do.
    void poll(IdleKind kind, const ProgramWaits& waits = {});
    // Where an empty key poll that starts now ends, by the rule (the clock does not move).
    double keyPollEnd_s(const ProgramWaits& waits) const;
    // A key poll ended at t (not before now): one that found a key ends where it began.
    void keyPolled(double t_s, bool empty = true, std::uint64_t inputs = 0);
    void waitUntil(double t_s) {
        if (t_s > now_s_) now_s_ = t_s;
    }
    // A step of the program shown as a frame of its own.
    void frame() {
        waitUntil(nextFrameBoundary_s(now_s_));
        timedSinceKeyPoll_ = true;
    }

private:
    bool inPlainKeyWait(const ProgramWaits& w) const;

    Quanta quanta_{};
    double now_s_ = 0;
    double lastKeyPoll_s_ = -1;
    bool lastKeyPollEmpty_ = false;
    std::uint64_t inputsAtKeyPoll_ = 0;
    bool timedSinceKeyPoll_ = false;  // a tick or display read, or a frame, since that poll
};

}  // namespace zarvoni
