// The PC speaker as the window plays it: a band-limited square wave at a moderate level,
// phase-continuous from tone to tone, with short ramps where sound starts and stops so no
// edge clicks. Not thread-safe: the owner locks around it (the audio device renders on a
// thread of its own).
#pragma once

#include <cstdint>
#include <deque>

namespace zarvoni {

class SpeakerVoice {
public:
    explicit SpeakerVoice(int sampleRate_hz);

    int sampleRate_hz() const { return sampleRate_hz_; }
    // The next sample render() will produce.
    std::int64_t position() const { return position_; }

    // Queues a tone (frequency 0: silence) to start where the last one ends, or at the next
    // sample when the speaker is quiet. Its boundaries come from cumulative times, each
    // rounded to a sample once, so lengths never drift over a melody. Returns the sample
    // at which the tone ends.
    std::int64_t queue(double frequency_hz, double duration_s);

    // Fills count mono samples in [-1, 1] and moves the timeline on.
    void render(float* out, int count);

    // The player's volume, 0..100 %; 100 is kLevel. The level follows the square of the
    // percentage, near enough to how loudness is heard, and glides to a new volume within
    // kRamp_s so a change never clicks.
    void setVolume(int percent);
    int volume_percent() const { return volume_percent_; }

    static constexpr double kLevel = 0.125;       // peak amplitude: well below full scale
    static constexpr double kRamp_s = 0.002;      // fade in and out where sound starts and stops
    static constexpr double kCutoff_hz = 6000;    // softens the upper harmonics
    static constexpr double kHighest_hz = 16000;  // above this the speaker is heard as silence

private:
    struct Tone {
        double frequency_hz;
        std::int64_t start, end;
    };
    double currentFrequency(std::int64_t sample);

    int sampleRate_hz_;
    std::int64_t position_ = 0;
    std::deque<Tone> tones_;
    double lastEnd_s_ = 0;
    double phase_ = 0;         // of the square wave, in periods [0, 1)
    double frequency_hz_ = 0;  // what sounds now (kept through silence so phase runs on)
    double gain_ = 0;          // the ramp, 0..1
    double gainStep_ = 0;
    double lowpass_ = 0;  // one-pole filter state
    double lowpassCoefficient_ = 0;
    int volume_percent_ = 100;
    double volume_ = 1;  // what sounds now, gliding to volumeTarget_
    double volumeTarget_ = 1;
};

}  // namespace zarvoni
