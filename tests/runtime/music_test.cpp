#include <gtest/gtest.h>

#include <cmath>

#include "runtime/screen.h"
#include "runtime/sound.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;
using zarvoni::testing::PcTest;

namespace {

class MusicTest : public PcTest {
protected:
    // The sounding tones (frequency > 0) of the log, in order.
    std::vector<ToneRecord> notes() const {
        std::vector<ToneRecord> out;
        for (const auto& t : backend.toneLog())
            if (t.frequency_hz > 0) out.push_back(t);
        return out;
    }
    static double pitch(double hz) { return Pc::speakerFrequency(hz); }
};

}  // namespace

TEST_F(MusicTest, NoteLengthsFollowTempoLengthDotsAndArticulation) {
    playMusic("T120 L4 C");  // a quarter at 120: 0.5 s, sounding 7/8 of it
    auto log = backend.toneLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NEAR(log[0].length_s, 0.4375, 1e-9);
    EXPECT_EQ(log[1].frequency_hz, 0);
    EXPECT_NEAR(log[1].length_s, 0.0625, 1e-9);
    backend.clearToneLog();
    playMusic("ML C8. MS D2 MN T60 E16");
    auto n = notes();
    ASSERT_EQ(n.size(), 3u);
    EXPECT_NEAR(n[0].length_s, 0.25 * 1.5, 1e-9);    // legato: the whole dotted eighth
    EXPECT_NEAR(n[1].length_s, 1.0 * 0.75, 1e-9);    // staccato half
    EXPECT_NEAR(n[2].length_s, 0.25 * 0.875, 1e-9);  // normal sixteenth at tempo 60
    backend.clearToneLog();
    playMusic("T32 C T300 C");  // the tempo has a lower limit only
    n = notes();
    ASSERT_EQ(n.size(), 2u);
    EXPECT_NEAR(n[0].length_s, 240.0 / (32 * 4) * 0.875, 1e-9);
    EXPECT_NEAR(n[1].length_s, 240.0 / (300 * 4) * 0.875, 1e-9);
}

TEST_F(MusicTest, PitchByOctaveNoteNumbersFlatsAndOctaveDown) {
    playMusic("MN O2 A O6 C O4 E- < C N1 N58");
    auto n = notes();
    ASSERT_EQ(n.size(), 6u);
    EXPECT_DOUBLE_EQ(n[0].frequency_hz, pitch(440));
    EXPECT_DOUBLE_EQ(n[1].frequency_hz, pitch(4186));
    EXPECT_DOUBLE_EQ(n[2].frequency_hz, pitch(std::round(4978 / 4.0)));   // E- is D#
    EXPECT_DOUBLE_EQ(n[3].frequency_hz, pitch(std::round(4186 / 8.0)));   // < : octave 3
    EXPECT_DOUBLE_EQ(n[4].frequency_hz, pitch(std::round(4186 / 64.0)));  // N1: C of octave 0
    EXPECT_DOUBLE_EQ(n[5].frequency_hz, pitch(std::round(7040 / 4.0)));   // N58: A of octave 4
}

TEST_F(MusicTest, TempoOctaveAndModeCarryOverToTheNextString) {
    playMusic("T240 O3 L8");
    playMusic("C");
    auto n = notes();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_DOUBLE_EQ(n[0].frequency_hz, pitch(std::round(4186 / 8.0)));
    EXPECT_NEAR(n[0].length_s, 240.0 / (240 * 8) * 0.875, 1e-9);
    playMusic("O0 <");  // not below 0
    playMusic("C");
    EXPECT_DOUBLE_EQ(notes().back().frequency_hz, pitch(std::round(4186 / 64.0)));
}

TEST_F(MusicTest, ForegroundWaitsBackgroundQueues) {
    double t0 = machine.now_s();
    playMusic("MF T120 L4 C D");
    EXPECT_NEAR(machine.now_s() - t0, 1.0, 0.01);
    double t1 = machine.now_s();
    playMusic("MB C D E F");
    EXPECT_LT(machine.now_s() - t1, 0.01);  // returned at once
    playMusic("MF G");                      // waits behind the queued notes
    EXPECT_NEAR(machine.now_s() - t1, 2.5, 0.01);
    // Notes follow each other without gaps or overlap.
    const auto& log = backend.toneLog();
    for (std::size_t i = 1; i < log.size(); ++i)
        EXPECT_NEAR(log[i].start_s, log[i - 1].start_s + log[i - 1].length_s, 1e-9);
}

TEST_F(MusicTest, BackgroundQueueHoldsThirtyTwoNotes) {
    playMusic("MB ML T32 L1");
    double t0 = machine.now_s();
    playMusic(std::string(40, 'C'));  // 7.5 s each; the program waits once 32 are queued
    double waited = machine.now_s() - t0;
    EXPECT_GT(waited, 7 * 7.5 - 0.1);
    EXPECT_LT(waited, 9 * 7.5);
}

TEST_F(MusicTest, ToneOfZeroHertzIsSilenceOfTheSameLength) {
    double t0 = machine.now_s();
    playTone(0, 18.2);
    EXPECT_NEAR(machine.now_s() - t0, 1.0, 1e-6);
    ASSERT_EQ(backend.toneLog().size(), 1u);
    EXPECT_EQ(backend.toneLog()[0].frequency_hz, 0);
    playTone(1000, 1);
    EXPECT_NEAR(backend.toneLog()[1].length_s, 1 / 18.2, 1e-9);
    EXPECT_NEAR(backend.toneLog()[1].frequency_hz, 1000, 1);
}

TEST_F(MusicTest, LongMelodyKeepsExactTotalLength) {
    double t0 = machine.now_s();
    for (int i = 0; i < 100; ++i) playMusic("MF T150 L16 C D E F G A B");
    EXPECT_NEAR(machine.now_s() - t0, 700 * 240.0 / (150 * 16), 1e-6);
}

TEST_F(MusicTest, BadMusicRaisesInvalidArgument) {
    for (const char* bad : {"O7", "T20", "L65", "N85", "X", "M", "MQ"})
        EXPECT_THROW(playMusic(bad), RuntimeError) << bad;
}
