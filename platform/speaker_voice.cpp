#include "platform/speaker_voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zarvoni {

namespace {

// PolyBLEP: the step of an ideal square wave smoothed over one sample either side, which
// removes most of the aliasing a naive square has at speaker pitches up to 8 kHz.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

SpeakerVoice::SpeakerVoice(int sampleRate_hz)
    : sampleRate_hz_(sampleRate_hz),
      gainStep_(1.0 / std::max(1.0, kRamp_s * sampleRate_hz)),
      lowpassCoefficient_(1.0 - std::exp(-2.0 * std::numbers::pi * kCutoff_hz / sampleRate_hz)) {}

std::int64_t SpeakerVoice::queue(double frequency_hz, double duration_s) {
    double now_s = static_cast<double>(position_) / sampleRate_hz_;
    double start_s = std::max(lastEnd_s_, now_s);
    lastEnd_s_ = start_s + std::max(0.0, duration_s);
    std::int64_t start = std::max<std::int64_t>(position_, std::llround(start_s * sampleRate_hz_));
    std::int64_t end = std::llround(lastEnd_s_ * sampleRate_hz_);
    if (end > start) tones_.push_back({frequency_hz, start, end});
    return std::max(end, start);
}

double SpeakerVoice::currentFrequency(std::int64_t sample) {
    while (!tones_.empty() && tones_.front().end <= sample) tones_.pop_front();
    if (tones_.empty() || tones_.front().start > sample) return 0;
    return tones_.front().frequency_hz;
}

void SpeakerVoice::render(float* out, int count) {
    for (int i = 0; i < count; ++i) {
        double f = currentFrequency(position_ + i);
        bool audible = f > 0 && f <= kHighest_hz;
        // The phase runs on through a change of pitch, so one tone flows into the next.
        if (audible) frequency_hz_ = f;
        gain_ = audible ? std::min(1.0, gain_ + gainStep_) : std::max(0.0, gain_ - gainStep_);
        double value = 0;
        if (frequency_hz_ > 0) {
            double dt = frequency_hz_ / sampleRate_hz_;
            value = phase_ < 0.5 ? 1.0 : -1.0;
            value += polyBlep(phase_, dt);
            value -= polyBlep(std::fmod(phase_ + 0.5, 1.0), dt);
            phase_ += dt;
            phase_ -= std::floor(phase_);
        }
        if (volume_ != volumeTarget_)
            volume_ = volume_ < volumeTarget_ ? std::min(volumeTarget_, volume_ + gainStep_)
                                              : std::max(volumeTarget_, volume_ - gainStep_);
        lowpass_ += lowpassCoefficient_ * (value * gain_ * volume_ * kLevel - lowpass_);
        out[i] = static_cast<float>(lowpass_);
    }
    position_ += count;
}

void SpeakerVoice::setVolume(int percent) {
    volume_percent_ = std::clamp(percent, 0, 100);
    double fraction = volume_percent_ / 100.0;
    volumeTarget_ = fraction * fraction;
}

}  // namespace zarvoni
