// The machine's own clock: it moves only by what the program does (a poll costs a quantum,
// a wait jumps to its end, a frame to the next 70 Hz boundary), never by the host's time.
// Every backend keeps it by the same rules, so a run fed the same inputs at the same points
// takes the same path in a window, headless or replayed; the window only paces it against
// the wall clock.
#pragma once

#include <cmath>

#include "platform/backend.h"

namespace zarvoni {

class EmulatedClock {
public:
    struct Quanta {
        double keyPoll_s = 0.001;   // what one empty key poll costs
        double busy_s = 0.000001;   // one read of a display port
        double tick_s = 0.00005;    // one read of the tick count
        // The window's rule: an empty key poll runs to the next frame boundary (the host
        // sleeps meanwhile), except just after a frame, where the frames set the pace.
        bool keyPollToFrame = false;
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
    void poll(IdleKind kind) {
        switch (kind) {
            case IdleKind::keyPoll:
                if (quanta_.keyPollToFrame && now_s_ - lastFrame_s_ >= 1.0 / kFrameHz) now_s_ = nextFrameBoundary_s(now_s_);
                else now_s_ += quanta_.keyPoll_s;
                return;
            case IdleKind::busyPoll: now_s_ += quanta_.busy_s; return;
            case IdleKind::tickPoll: now_s_ += quanta_.tick_s; return;
        }
    }
    void waitUntil(double t_s) {
        if (t_s > now_s_) now_s_ = t_s;
    }
    // A step of the program shown as a frame of its own.
    void frame() {
        waitUntil(nextFrameBoundary_s(now_s_));
        lastFrame_s_ = now_s_;
    }

private:
    Quanta quanta_{};
    double now_s_ = 0;
    double lastFrame_s_ = -1;
};

}  // namespace zarvoni
