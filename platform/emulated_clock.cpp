#include "platform/emulated_clock.h"

#include <algorithm>

namespace zarvoni {

double EmulatedClock::keyPollEnd_s(const ProgramWaits& w) const {
    double now = now_s_;
    if (quanta_.keyPoll == KeyPollRule::quantum) return now + quanta_.keyPoll_s;
    // In an animation the frames set the pace; a poll between two of them costs its quantum.
    if (now - lastFrame_s_ < 1.0 / kFrameHz) return now + quanta_.keyPoll_s;
    double previous = lastKeyPoll_s_;
    double end = std::min(w.nextDue_s, now + kLongestKeyWait_s);
    // A program that watches the clock, the tick count or the display between its key polls
    // waits for a moment of its own: it is looked after at every frame, unless it said when
    // its wait ends.
    bool said = w.clockDueSaid_s >= 0 && w.clockDueSaid_s >= previous;
    // (Never is not since: a first poll of the run follows no reading.)
    auto since = [previous](double t_s) { return t_s >= 0 && t_s >= previous; };
    bool watching = since(w.lastClockRead_s) || since(lastTickPoll_s_) || since(lastBusyPoll_s_);
    if (said) end = std::min(end, w.clockDue_s);
    if (watching && !(said && !since(lastTickPoll_s_) && !since(lastBusyPoll_s_)))
        end = std::min(end, nextFrameBoundary_s(now));
    end = std::max(end, now + 0.001);
    if (w.replayEnd) end = std::max(now, w.replayEnd(now, end));
    return end;
}

void EmulatedClock::keyPolled(double t_s) {
    waitUntil(t_s);
    lastKeyPoll_s_ = now_s_;
}

void EmulatedClock::poll(IdleKind kind, const ProgramWaits& w) {
    switch (kind) {
        case IdleKind::keyPoll: keyPolled(keyPollEnd_s(w)); return;
        case IdleKind::busyPoll:
            now_s_ += quanta_.busy_s;
            lastBusyPoll_s_ = now_s_;
            return;
        case IdleKind::tickPoll: {
            double t = now_s_;
            // A loop of tick reads waits for the next tick: on the window's rule it goes there.
            bool looping = quanta_.keyPoll == KeyPollRule::window && lastTickPoll_s_ >= 0 && t - lastTickPoll_s_ < 0.002;
            now_s_ = looping ? std::max(t + quanta_.tick_s, std::min(w.nextTick_s, t + 0.06)) : t + quanta_.tick_s;
            lastTickPoll_s_ = now_s_;
            return;
        }
    }
}

}  // namespace zarvoni
