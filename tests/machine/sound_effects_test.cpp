#include <gtest/gtest.h>

#include <vector>

#include "machine/machine_state.h"
#include "machine/sound_effects.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;
using zarvoni::testing::PcTest;

namespace {

struct Note {
    double frequency_hz;  // as the pitch table gives it, before the timer divisor
    double beat_s;        // the whole length of the note: 240 / (tempo × length)
};

class SoundEffectsTest : public PcTest {
protected:
    // The log as notes: each sounding tone with the silence that follows it.
    struct Heard {
        double frequency_hz, sounding_s, beat_s;
    };
    std::vector<Heard> heard() const {
        std::vector<Heard> out;
        for (const ToneRecord& t : backend.toneLog()) {
            if (t.frequency_hz > 0) out.push_back({t.frequency_hz, t.length_s, t.length_s});
            else if (!out.empty()) out.back().beat_s += t.length_s;
        }
        return out;
    }
    void expectNotes(const std::vector<Note>& expected) {
        auto got = heard();
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].frequency_hz, Pc::speakerFrequency(expected[i].frequency_hz)) << "note " << i;
            EXPECT_NEAR(got[i].beat_s, expected[i].beat_s, 1e-9) << "note " << i;
            EXPECT_NEAR(got[i].sounding_s, expected[i].beat_s * 7 / 8, 1e-9) << "note " << i;  // normal articulation
        }
    }
    static double beat(int tempo, int length) { return 240.0 / (tempo * length); }
};

TEST_F(SoundEffectsTest, Effect1IsTheCrisCrossFanfareInTheForeground) {
    double b = beat(255, 16);
    playEffect(1);
    expectNotes({{1047, b}, {1175, b}, {1319, b}, {1568, b}, {4186, b}});
    // Foreground: the effect has sounded when playEffect returns.
    EXPECT_GE(machine.now_s() + 1e-9, backend.toneLog().back().start_s + backend.toneLog().back().length_s);
}

TEST_F(SoundEffectsTest, Effect2IsTheLostGameTuneInTheBackground) {
    double b = beat(170, 8);
    playEffect(2);
    // C1 C2 C1 D1 C1 A♭1 A♭1 F1 G1 F1 A♭1 F1
    // clang-format off
    expectNotes({{131, b}, {262, b}, {131, b}, {147, b}, {131, b}, {208, b}, {208, b}, {175, b}, {196, b},
                 {175, b}, {208, b}, {175, b}});
    // clang-format on
    EXPECT_LT(machine.now_s(), 0.5);  // queued: the program goes on while it plays
}

TEST_F(SoundEffectsTest, ReelStopAndSpinEffectsAreOneLowNote) {
    struct Case {
        int effect;
        double frequency_hz;
    };
    for (Case c : {Case{6, 73}, {7, 82}, {8, 87}, {14, 65}}) {
        backend.clearToneLog();
        playEffect(c.effect);
        expectNotes({{c.frequency_hz, beat(220, 20)}});
    }
}

TEST_F(SoundEffectsTest, Effect9KeepsTheTempoOfTheEffectBefore) {
    playEffect(3);  // tempo 255
    backend.clearToneLog();
    playEffect(9);
    // clang-format off
    expectNotes({{349, beat(255, 31)}, {392, beat(255, 31)}, {440, beat(255, 31)}, {494, beat(255, 21)},
                 {440, beat(255, 31)}, {494, beat(255, 31)}});
    // clang-format on
}

TEST_F(SoundEffectsTest, Effect13RunsDownOctave0) {
    double b = beat(175, 30);
    playEffect(13);
    expectNotes({{123, b}, {110, b}, {98, b}, {87, b}, {82, b}, {73, b}, {65, b}});
}

TEST_F(SoundEffectsTest, Effect15StartsInTheOctaveThePreviousEffectLeft) {
    double b = beat(181, 50);
    struct Case {
        int before;
        std::vector<double> pitches_hz;
    };
    const Case cases[] = {
        // After effect 9 (octave 2): down to octave 1, then 0, where "<" stops.
        {9, {349, 330, 294, 220, 175, 165, 147, 87, 82, 73, 110, 87, 82, 73}},
        // After effect 1 (ends in octave 6).
        {1, {5588, 5274, 4699, 3520, 2794, 2637, 2350, 1397, 1319, 1175, 880, 699, 659, 587}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        playEffect(c.before);
        backend.clearToneLog();
        playEffect(15);
        std::vector<Note> notes;
        for (double f : c.pitches_hz) notes.push_back({f, b});
        expectNotes(notes);
    }
}

TEST_F(SoundEffectsTest, SoundOffPlaysNoEffectAndNoMachineTone) {
    machineState().soundOn = 0;
    for (int n = 1; n <= 15; ++n) playEffect(n);
    playMachineTone(110, 0.4);
    EXPECT_TRUE(backend.toneLog().empty());
    EXPECT_EQ(machine.now_s(), 0);
    machineState().soundOn = 1;
    playMachineTone(110, 0.4);
    ASSERT_EQ(backend.toneLog().size(), 1u);
    EXPECT_DOUBLE_EQ(backend.toneLog()[0].frequency_hz, Pc::speakerFrequency(110));
    EXPECT_NEAR(backend.toneLog()[0].length_s, 0.4 / 18.2, 1e-12);
}

TEST_F(SoundEffectsTest, EveryEffectIsAValidMusicString) {
    for (int n : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
        EXPECT_FALSE(effectMelody(n).empty()) << n;
        EXPECT_NO_THROW(playEffect(n)) << n;
    }
    EXPECT_TRUE(effectMelody(4).empty());
}

}  // namespace
