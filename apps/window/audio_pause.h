// When the window's audio device stops asking for samples: once the speaker has been quiet
// for a while after its last tone, so a program waiting for a key costs no rendering of
// silence; and at once when the next tone comes. Counted on the device's own timeline (the
// samples it has rendered), so a device that stalls is never taken for a quiet one.
//
// A paused device renders nothing, so the voice's timeline waits with it: a tone queued
// then starts at the next buffer, exactly as it does on a device that runs on in silence.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zarvoni {

class AudioPause {
public:
    static constexpr double kQuietAfter_s = 1.0;

    explicit AudioPause(int sampleRate_hz) : quiet_(std::llround(kQuietAfter_s * std::max(1, sampleRate_hz))) {}

    bool paused() const { return paused_; }

    // A tone was queued to end at sample end. True when the device must resume for it.
    bool toneQueued(std::int64_t end) {
        lastEnd_ = std::max(lastEnd_, end);
        bool resume = paused_;
        paused_ = false;
        return resume;
    }

    // The device has rendered up to sample rendered. True when it is to pause now.
    bool quietCheck(std::int64_t rendered) {
        if (paused_ || rendered < lastEnd_ + quiet_) return false;
        paused_ = true;
        return true;
    }

private:
    std::int64_t quiet_;
    std::int64_t lastEnd_ = 0;
    bool paused_ = false;
};

}  // namespace zarvoni
