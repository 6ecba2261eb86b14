#include "platform/paced_backend.h"

#include <algorithm>
#include <cmath>

namespace zarvoni {

double PacedBackend::nextFrameBoundary_s(double t_s) { return (std::floor(t_s * kFrameHz + 1e-9) + 1.0) / kFrameHz; }

void PacedBackend::presentIfDue() {
    double t = now_s();
    if (t < nextPresent_s_) return;
    nextPresent_s_ = nextFrameBoundary_s(t);
    showFrame();
}

void PacedBackend::sleepUntil(double t_s) {
    for (;;) {
        takeInput();
        double remaining = t_s - now_s();
        if (remaining <= 0) return;
        double untilFrame = nextPresent_s_ - now_s();
        sleepFor(std::min(remaining, std::max(untilFrame, 0.0005)), Sleep::timed);
        if (now_s() >= nextPresent_s_) presentIfDue();
    }
}

void PacedBackend::idle(IdleKind kind) {
    switch (kind) {
        case IdleKind::keyPoll: {
            takeInput();
            checkQuit();
            presentIfDue();
            if (pc_ && pc_->keysWaiting() > 0) return;
            // In an animation the frames set the pace and do the sleeping; a poll between two
            // of them must not cost a frame of its own.
            if (now_s() - lastFrame_s_ < 1.0 / kFrameHz) return;
            // Nothing to do until a key comes or the next frame is due.
            sleepFor(std::clamp(nextPresent_s_ - now_s(), 0.001, 1.0 / kFrameHz), Sleep::keyWait);
            takeInput();
            checkQuit();
            presentIfDue();
            return;
        }
        case IdleKind::busyPoll:
            // Display-port polls time microseconds: no sleeping, but the frames are shown.
            if (now_s() >= nextPresent_s_) {
                presentIfDue();
                afterBusyFrame();
                takeInput();
                checkQuit();
            }
            return;
        case IdleKind::tickPoll: {
            // A lone read of the tick count costs nothing; a loop of them waits for the next
            // tick, 55 ms away, and may as well sleep a millisecond a turn.
            double t = now_s();
            bool looping = lastTickPoll_s_ >= 0 && t - lastTickPoll_s_ < 0.002;
            if (looping) sleepUntil(t + 0.001);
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
    // Each step of the reels and of the curtain is a frame of its own, at 70 Hz.
    sleepUntil(nextFrameBoundary_s(now_s()));
    nextPresent_s_ = nextFrameBoundary_s(now_s());
    showFrame();
    lastFrame_s_ = now_s();
}

void PacedBackend::pump() {
    takeInput();
    presentIfDue();
    checkQuit();
}

}  // namespace zarvoni
