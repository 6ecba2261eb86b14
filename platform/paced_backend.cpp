#include "platform/paced_backend.h"

#include <algorithm>
#include <cmath>

namespace zarvoni {

double PacedBackend::nextFrameBoundary_s(double t_s) { return (std::floor(t_s * kFrameHz + 1e-9) + 1.0) / kFrameHz; }

double PacedBackend::nextPresentBoundary_s(double t_s) const {
    return (std::floor(t_s / presentPeriod_s_ + 1e-9) + 1.0) * presentPeriod_s_;
}

void PacedBackend::presentIfDue() {
    double t = now_s();
    if (t < nextPresent_s_) return;
    nextPresent_s_ = nextPresentBoundary_s(t);
    showFrame();
}

void PacedBackend::sleepUntil(double t_s) {
    for (;;) {
        takeInput();
        double now = now_s();
        double remaining = t_s - now;
        if (remaining <= 0) return;
        sleepFor(std::min(remaining, std::max(nextWake_s() - now, 0.0005)), Sleep::timed);
        if (now_s() >= nextPresent_s_) presentIfDue();
    }
}

void PacedBackend::idle(IdleKind kind) {
    switch (kind) {
        case IdleKind::keyPoll: {
            double previousPoll_s = lastKeyPoll_s_;
            lastKeyPoll_s_ = now_s();
            takeInput();
            checkQuit();
            presentIfDue();
            if (pc_ && pc_->keysWaiting() > 0) return;
            // In an animation the frames set the pace and do the sleeping; a poll between two
            // of them must not cost a frame of its own.
            double now = now_s();
            if (now - lastFrame_s_ < 1.0 / kFrameHz) return;
            // Nothing to do until a key comes, the picture changes or the timer is due.
            double wake = std::min(nextWake_s(), pc_ ? pc_->nextDue_s() : HUGE_VAL);
            // A program that watches the clock, the tick count or the display between its key
            // polls waits for a moment of its own: it is looked after at every frame.
            // Unless it said when its wait ends.
            bool said = pc_ && pc_->clockDueSaid_s() >= previousPoll_s;
            bool watching = pc_ && (pc_->lastClockRead_s() >= previousPoll_s || lastTickPoll_s_ >= previousPoll_s ||
                                    lastBusyPoll_s_ >= previousPoll_s);
            if (said) wake = std::min(wake, pc_->clockDue_s());
            if (watching && !(said && lastTickPoll_s_ < previousPoll_s && lastBusyPoll_s_ < previousPoll_s))
                wake = std::min(wake, nextFrameBoundary_s(now));
            sleepFor(std::clamp(wake - now, 0.001, kLongestKeyWait_s), Sleep::keyWait);
            takeInput();
            checkQuit();
            presentIfDue();
            lastKeyPoll_s_ = now_s();
            return;
        }
        case IdleKind::busyPoll:
            // Display-port polls time microseconds: no sleeping, but the frames are shown.
            lastBusyPoll_s_ = now_s();
            if (lastBusyPoll_s_ >= nextPresent_s_) {
                presentIfDue();
                afterBusyFrame();
                takeInput();
                checkQuit();
            }
            return;
        case IdleKind::tickPoll: {
            // A lone read of the tick count costs nothing; a loop of them waits for the next
            // tick and may as well sleep until it comes.
            double t = now_s();
            bool looping = lastTickPoll_s_ >= 0 && t - lastTickPoll_s_ < 0.002;
            if (looping && pc_) sleepUntil(std::min(pc_->nextTick_s(), t + 0.06));
            else if (t >= nextPresent_s_) {
                takeInput();
                presentIfDue();
            }
            lastTickPoll_s_ = now_s();
            checkQuit();
            return;
        }
    }
}

void PacedBackend::frame() {
    // Each step of the reels and of the curtain is a frame of its own, on the 70 Hz grid.
    // The steps keep to the grid: one made late (a slow present) is followed at once, so the
    // program is never slowed; a long pause starts the grid anew.
    double now = now_s();
    double boundary = frameBoundary_s_ + 1.0 / kFrameHz;
    if (frameBoundary_s_ < 0 || boundary < now - 2.0 / kFrameHz || boundary > now + 1.0 / kFrameHz)
        boundary = nextFrameBoundary_s(now);
    sleepUntil(boundary);
    frameBoundary_s_ = boundary;
    if (vsync_) {
        // The display takes frames at its own rate: a step in between is shown at the next.
        presentIfDue();
    } else {
        nextPresent_s_ = nextPresentBoundary_s(now_s());
        showFrame();
    }
    lastFrame_s_ = now_s();
}

void PacedBackend::pump() {
    takeInput();
    presentIfDue();
    checkQuit();
}

}  // namespace zarvoni
