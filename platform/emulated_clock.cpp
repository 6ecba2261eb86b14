#include "platform/emulated_clock.h"

#include <algorithm>

namespace zarvoni {

namespace {
// The most empty key polls that one poll on the window's rule stands for: half a second of
// the headless quantum, so an interrupt from the terminal is seen by then.
constexpr int kLongestKeyWaitPolls = 500;
}  // namespace

bool EmulatedClock::inPlainKeyWait(const ProgramWaits& w) const {
    // The previous poll found nothing and, since, the program has only polled again: it was
    // given no input (an event key too, which never reaches the buffer) and ran no event
    // handler, did not read the tick count or the display, showed no frame, and read the
    // clock only to say when its own wait ends. Such a loop sees nothing change but what it
    // is told of.
    if (!lastKeyPollEmpty_ || lastKeyPoll_s_ != now_s_ || timedSinceKeyPoll_ || w.inputs != inputsAtKeyPoll_)
        return false;
    bool readClock = w.lastClockRead_s >= 0 && w.lastClockRead_s >= lastKeyPoll_s_;
    bool said = w.clockDueSaid_s >= 0 && w.clockDueSaid_s >= lastKeyPoll_s_;
    return !readClock || said;
}

double EmulatedClock::keyPollEnd_s(const ProgramWaits& w) const {
    const double now = now_s_, q = quanta_.keyPoll_s;
    // kept on purpose: NOT-BUGS.md, «The window and the page run on the emulated clock»
    if (quanta_.keyPoll == KeyPollRule::quantum || !inPlainKeyWait(w)) return now + q;
    // Many empty polls in one: the poll ends where the headless quantum's would have
    // seen the first thing that is due, so the program's time goes exactly as it does there.
    double due = std::min({w.nextDue_s, w.inputDue_s, w.clockDueSaid_s >= lastKeyPoll_s_ ? w.clockDue_s : HUGE_VAL});
    double end = now + q;
    for (int polls = 1; end < due && polls < kLongestKeyWaitPolls; ++polls) end += q;
    if (w.replayEnd) end = std::max(now, w.replayEnd(now, end));
    return end;
}

void EmulatedClock::keyPolled(double t_s, bool empty, std::uint64_t inputs) {
    waitUntil(t_s);
    inputsAtKeyPoll_ = inputs;
    lastKeyPoll_s_ = now_s_;
    lastKeyPollEmpty_ = empty;
    timedSinceKeyPoll_ = false;
}

void EmulatedClock::poll(IdleKind kind, const ProgramWaits& w) {
    switch (kind) {
        case IdleKind::keyPoll: keyPolled(keyPollEnd_s(w), true, w.inputs); return;
        // Under every rule a read costs its quantum: a wait that counts ticks or retraces
        // covers the same time in the window as headless, whatever the shape of its loop.
        case IdleKind::busyPoll: now_s_ += quanta_.busy_s; break;
        case IdleKind::tickPoll: now_s_ += quanta_.tick_s; break;
    }
    timedSinceKeyPoll_ = true;
}

}  // namespace zarvoni
