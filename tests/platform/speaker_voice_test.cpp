// The speaker's voice: exact tone boundaries, phase continuity, soft edges, silence.
#include "platform/speaker_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarvoni {
namespace {

constexpr int kRate = 48000;

std::vector<float> renderSeconds(SpeakerVoice& voice, double seconds) {
    std::vector<float> out(static_cast<std::size_t>(std::llround(seconds * kRate)));
    // In device-sized pieces, as the audio callback asks for them.
    for (std::size_t i = 0; i < out.size(); i += 512)
        voice.render(out.data() + i, static_cast<int>(std::min<std::size_t>(512, out.size() - i)));
    return out;
}

double maxStep(const std::vector<float>& x, std::size_t from = 1, std::size_t to = SIZE_MAX) {
    double m = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, x.size()); ++i)
        m = std::max(m, static_cast<double>(std::fabs(x[i] - x[i - 1])));
    return m;
}

double maxAbs(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double m = 0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i) m = std::max(m, static_cast<double>(std::fabs(x[i])));
    return m;
}

std::size_t sampleAt(double t_s) { return static_cast<std::size_t>(std::llround(t_s * kRate)); }

TEST(SpeakerVoice, ToneBoundariesComeFromCumulativeTimesSoLengthsNeverDrift) {
    const double tick_s = 65536.0 / 1193182.0;
    const double eighthAt120_s = 240.0 / (120 * 8);
    const double sixtyFourthAt255_s = 240.0 / (255 * 64);
    const struct {
        const char* name;
        std::vector<double> pattern_s;
        int repeats;
    } melodies[] = {
        {"clock ticks", {tick_s}, 2000},
        {"eighths, normal articulation", {eighthAt120_s * 7 / 8, eighthAt120_s / 8}, 500},
        {"sixty-fourths at the top tempo", {sixtyFourthAt255_s * 3 / 4, sixtyFourthAt255_s / 4}, 1000},
    };
    for (const auto& m : melodies) {
        SCOPED_TRACE(m.name);
        SpeakerVoice voice(kRate);
        double total_s = 0;
        for (int r = 0; r < m.repeats; ++r)
            for (std::size_t k = 0; k < m.pattern_s.size(); ++k) {
                total_s += m.pattern_s[k];
                std::int64_t end = voice.queue(k == 0 ? 440.0 : 0.0, m.pattern_s[k]);
                ASSERT_EQ(end, std::llround(total_s * kRate)) << "tone " << r * m.pattern_s.size() + k;
            }
    }
}

TEST(SpeakerVoice, AQuietSpeakerStartsTheNextToneAtTheNextSample) {
    SpeakerVoice voice(kRate);
    renderSeconds(voice, 0.5);
    EXPECT_EQ(voice.queue(440, 0.01), static_cast<std::int64_t>(sampleAt(0.5)) + 480);
    std::vector<float> out = renderSeconds(voice, 0.01);
    EXPECT_GT(maxAbs(out, 0, 240), 0.0);
}

TEST(SpeakerVoice, BackToBackTonesOfOnePitchSoundAsOneTone) {
    SpeakerVoice pieces(kRate), whole(kRate);
    for (int i = 0; i < 5; ++i) pieces.queue(523, 0.1);
    whole.queue(523, 0.5);
    std::vector<float> a = renderSeconds(pieces, 0.6), b = renderSeconds(whole, 0.6);
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-6) << "sample " << i;
}

TEST(SpeakerVoice, PitchChangesAddNoEdgeSharperThanTheToneItself) {
    // The phase runs on from tone to tone: a change of pitch adds no step of its own.
    SpeakerVoice steady(kRate), melody(kRate);
    steady.queue(2093, 0.5);
    const double notes_hz[] = {262, 2093, 330, 1568, 392, 2093, 523, 880, 2093, 277};
    for (double f : notes_hz) melody.queue(f, 0.0137);
    std::vector<float> s = renderSeconds(steady, 0.5), m = renderSeconds(melody, 0.15);
    EXPECT_LE(maxStep(m), maxStep(s, sampleAt(0.1)) * 1.01);
}

TEST(SpeakerVoice, SoundStartsAndStopsWithoutAClick) {
    SpeakerVoice voice(kRate);
    voice.queue(0, 0.1);
    voice.queue(1000, 0.2);
    std::vector<float> x = renderSeconds(voice, 0.4);
    const std::size_t on = sampleAt(0.1), off = sampleAt(0.3);
    EXPECT_LT(maxAbs(x, on, on + 5), SpeakerVoice::kLevel * 0.05);  // fades in
    EXPECT_LT(maxAbs(x, on, on + 24), SpeakerVoice::kLevel * 0.5);
    EXPECT_GT(maxAbs(x, on + 200, off), SpeakerVoice::kLevel * 0.8);       // then sounds fully
    EXPECT_GT(maxAbs(x, off + 24, off + 48), SpeakerVoice::kLevel * 0.2);  // fades out, not cut dead
    EXPECT_LT(maxAbs(x, off + sampleAt(0.005), x.size()), 1e-4);           // and is quiet
}

TEST(SpeakerVoice, ZeroHertzIsASilenceOfTheSameLength) {
    SpeakerVoice voice(kRate);
    voice.queue(440, 0.1);
    voice.queue(0, 0.2);
    voice.queue(440, 0.1);
    std::vector<float> x = renderSeconds(voice, 0.5);
    EXPECT_LT(maxAbs(x, sampleAt(0.1) + sampleAt(0.005), sampleAt(0.3)), 1e-4);
    EXPECT_GT(maxAbs(x, sampleAt(0.3), sampleAt(0.3) + 100), 0.001);  // the next tone is on time
    EXPECT_GT(maxAbs(x, sampleAt(0.35), sampleAt(0.4)), SpeakerVoice::kLevel * 0.8);
}

TEST(SpeakerVoice, PlaysThePitchAtAModerateLevel) {
    for (double f : {110.0, 440.0, 1046.5, 4186.0}) {
        SCOPED_TRACE(f);
        SpeakerVoice voice(kRate);
        voice.queue(f, 1.2);
        std::vector<float> x = renderSeconds(voice, 1.2);
        int rising = 0;
        for (std::size_t i = sampleAt(0.1) + 1; i <= sampleAt(1.1); ++i) rising += x[i - 1] < 0 && x[i] >= 0;
        EXPECT_NEAR(rising, f, 2.0);
        double peak = maxAbs(x, 0, x.size());
        EXPECT_GT(peak, SpeakerVoice::kLevel * 0.8);
        EXPECT_LT(peak, 0.25);  // far from full scale, even with the overshoot of a band-limited edge
    }
}

TEST(SpeakerVoice, VolumeScalesTheLevelByTheSquareOfItsPercentage) {
    const struct {
        int percent;
        double level;  // of kLevel
    } cases[] = {{100, 1.0}, {70, 0.49}, {50, 0.25}, {10, 0.01}, {0, 0.0}, {150, 1.0}, {-5, 0.0}};
    SpeakerVoice loud(kRate);
    loud.queue(440, 0.5);
    const double full = maxAbs(renderSeconds(loud, 0.5), sampleAt(0.1), sampleAt(0.5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        SpeakerVoice voice(kRate);
        voice.setVolume(c.percent);
        EXPECT_EQ(voice.volume_percent(), std::clamp(c.percent, 0, 100));
        voice.queue(440, 0.5);
        std::vector<float> x = renderSeconds(voice, 0.5);
        EXPECT_NEAR(maxAbs(x, sampleAt(0.1), sampleAt(0.5)), full * c.level, full * 0.01);
    }
}

TEST(SpeakerVoice, AVolumeChangeWhileSoundingDoesNotClick) {
    // From full to silent in one call: the level glides instead of stepping.
    SpeakerVoice voice(kRate), steady(kRate);
    voice.queue(440, 0.4);
    steady.queue(440, 0.4);
    std::vector<float> before = renderSeconds(voice, 0.2);
    voice.setVolume(0);
    std::vector<float> after = renderSeconds(voice, 0.2);
    std::vector<float> reference = renderSeconds(steady, 0.4);
    EXPECT_LE(maxStep(after), maxStep(reference, sampleAt(0.1)) * 1.01);
    EXPECT_LT(maxAbs(after, sampleAt(0.005), after.size()), 1e-4);
}

}  // namespace
}  // namespace zarvoni
