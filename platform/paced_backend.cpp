#include "platform/paced_backend.h"

#include <algorithm>
#include <cmath>

#include "platform/recording.h"

namespace zarvoni {

namespace {
// The host this far behind the program's timeline (a stalled window, a suspended machine)
// starts the timeline anew rather than hurrying the program to catch up.
constexpr double kLongestLag_s = 0.25;
// A run of display or tick polls sleeps once it is this far ahead of the host.
constexpr double kPollLead_s = 1.0 / EmulatedClock::kFrameHz;
}  // namespace

double PacedBackend::nextPresentBoundary_s(double t_s) const {
    return (std::floor(t_s / presentPeriod_s_ + 1e-9) + 1.0) * presentPeriod_s_;
}

void PacedBackend::moveTimeline(double by_s) {
    offset_s_ += by_s;
    nextPresent_s_ -= by_s;
    timelineMoved(offset_s_);
}

void PacedBackend::show() {
    showFrame();
    if (watch_) watch_(hostNow_s(), clock_.now_s());
}

void PacedBackend::presentIfDue() {
    double t = displayNow_s();
    if (t < nextPresent_s_) return;
    nextPresent_s_ = nextPresentBoundary_s(t);
    show();
    // A present slower than a frame: the next waits for a turn after it, so the program has
    // its time between them.
    nextPresent_s_ = std::max(nextPresent_s_, nextPresentBoundary_s(displayNow_s()));
}

void PacedBackend::atBoundary() {
    if (!pc_) return;
    while (!input_.empty()) {
        HostInput in = input_.front();
        input_.pop_front();
        switch (in.kind) {
            case HostInput::Kind::key: pc_->pressKey(in.ascii, in.scan); break;
            case HostInput::Kind::text: pc_->pressText(in.unicode); break;
            case HostInput::Kind::pointer: movePointerTo(*pc_, in.x, in.y); break;
            case HostInput::Kind::buttons: pc_->mouseButtons(in.buttons); break;
        }
        delivered(in);
    }
    if (!quitTaken_ && quitWanted()) {
        quitTaken_ = true;
        pc_->quitRequested();
    }
}

bool PacedBackend::inputMatters() {
    if (!quitTaken_ && quitWanted()) return true;
    if (!pc_) return !input_.empty();
    // A pointer moved within one of the driver's pixels, or a button let go that was not
    // held, reaches the program as nothing: it must not end a wait that a replay could not
    // see end.
    return std::any_of(input_.begin(), input_.end(), [this](const HostInput& in) {
        switch (in.kind) {
            case HostInput::Kind::pointer: return movePointerTo(*pc_, in.x, in.y, false);
            case HostInput::Kind::buttons: return in.buttons != pc_->heldMouseButtons();
            default: return true;
        }
    });
}

bool PacedBackend::sleepUntil(double t_s, Sleep kind) {
    for (;;) {
        takeInput();
        if (kind == Sleep::keyWait && inputMatters()) return true;
        double now = displayNow_s();
        double remaining = t_s - now;
        if (remaining <= 0) {
            // Far behind: the timeline starts anew from here.
            // kept on purpose: NOT-BUGS.md, «The window and the page run on the emulated clock»
            if (-remaining > kLongestLag_s) moveTimeline(-remaining);
            return false;
        }
        sleepFor(std::min(remaining, std::max(nextWake_s() - now, 0.0005)), kind);
        presentIfDue();
    }
}

void PacedBackend::keepPace(double lead_s) {
    double t = clock_.now_s();
    if (t < nextPaceCheck_s_) return;
    // The host's clock is read once a millisecond of the program's time: a busy-wait polls
    // the display port a thousand times in that.
    nextPaceCheck_s_ = t + 0.001;
    takeInput();
    double now = displayNow_s();
    if (t - now > lead_s) sleepUntil(t);
    else if (now - t > kLongestLag_s) moveTimeline(now - t);
    if (displayNow_s() >= nextPresent_s_) {
        presentIfDue();
        afterBusyFrame();
    }
}

void PacedBackend::idle(IdleKind kind) {
    if (!pc_) return;
    switch (kind) {
        case IdleKind::busyPoll:
            // Display-port and tick polls time microseconds: the host is looked at once in a
            // while, and sleeps once the program is a frame ahead.
            atBoundary();
            clock_.poll(kind);
            keepPace(kPollLead_s);
            return;
        case IdleKind::tickPoll:
            atBoundary();
            clock_.poll(kind);
            keepPace(kPollLead_s);
            return;
        case IdleKind::keyPoll: break;
    }
    takeInput();
    atBoundary();
    presentIfDue();
    if (pc_->keysWaiting() > 0) {
        clock_.keyPolled(clock_.now_s(), false);
        return;
    }
    double now = clock_.now_s();
    ProgramWaits waits = pc_->waits();
    double end = clock_.keyPollEnd_s(waits);
    if (end - now <= clock_.quanta().keyPoll_s + 1e-9) {
        // A poll that costs its quantum (between the frames of an animation): no sleep of
        // its own.
        clock_.keyPolled(end, true, waits.inputs);
        keepPace(kPollLead_s);
        return;
    }
    // Nothing to do until a key comes, the picture changes or the program's time is due.
    if (sleepUntil(end, Sleep::keyWait) && !waits.replayEnd) {
        // Input came first: the poll ends at the whole millisecond after it, a time that the
        // recording writes exactly and a replay reads back as it was.
        double cut = std::clamp(std::ceil(displayNow_s() * 1000.0) / 1000.0, now, end);
        end = std::clamp(timeAsRecorded(formatTime(cut), now, end), now, end);
    }
    clock_.keyPolled(end, true, waits.inputs);
}

void PacedBackend::waitUntil(double t_s) {
    clock_.waitUntil(t_s);
    sleepUntil(t_s);
}

void PacedBackend::frame() {
    // Each step of the reels and of the curtain is a frame of its own on the 70 Hz grid,
    // shown when the display reaches it; one made late is shown at once.
    clock_.frame();
    sleepUntil(clock_.now_s());
    if (vsync_) {
        // The display takes frames at its own rate: a step in between is shown at the next.
        presentIfDue();
    } else {
        nextPresent_s_ = nextPresentBoundary_s(displayNow_s());
        show();
    }
}

std::uint64_t PacedBackend::queueTone(double frequency_hz, double duration_s) {
    soundTone(frequency_hz, duration_s);
    tones_.pending(now_s());  // forgets the finished ones
    return tones_.queue(frequency_hz, duration_s, now_s());
}

// The program goes on when its tone has ended on the clock; the host a little before.
void PacedBackend::waitTone(std::uint64_t tone) {
    double end = tones_.endOf(tone);
    if (end <= now_s()) return;
    clock_.waitUntil(end);
    sleepUntil(end - soundLead_s());
}

void PacedBackend::pump() {
    takeInput();
    atBoundary();
    presentIfDue();
}

}  // namespace zarvoni
