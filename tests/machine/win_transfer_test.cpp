#include <gtest/gtest.h>

#include <vector>

#include "machine/game_text.h"
#include "machine/machine_state.h"
#include "machine/upper_reels.h"
#include "machine/win_transfer.h"
#include "tests/machine/win_transfer_support.h"

using namespace zarvoni;
using zarvoni::testing::countedUnits;
using zarvoni::testing::GameTest;
using zarvoni::testing::heardEffect;

namespace {

constexpr double kTick_s = 1 / 18.2;
constexpr double kUnit_s = 0.4 * kTick_s;

TEST(CountPitch, RisesInASawtoothEachRunStarting14BelowTheLastEnd) {
    CountPitch p;
    std::vector<int> seen;
    for (int i = 0; i < 11 + 25 + 25 + 2; ++i) {
        p.next();
        seen.push_back(p.t);
    }
    std::vector<int> expected;
    for (int t = 1; t <= 11; ++t) expected.push_back(t);
    for (int t = -3; t <= 21; ++t) expected.push_back(t);
    for (int t = 7; t <= 31; ++t) expected.push_back(t);
    expected.push_back(17);
    expected.push_back(18);
    EXPECT_EQ(seen, expected);
}

TEST(CountPitch, IndexWrapsTo1At4600) {
    CountPitch p;
    p.t = 4599;
    p.c = 5000;
    p.next();
    EXPECT_EQ(p.t, 1);
}

class CountTransfer : public GameTest {};

TEST_F(CountTransfer, FirstTonesRiseFrom344To414ThenFallTo316) {
    countTransfer(12, 0, 17, 57, 12, 16);
    std::vector<double> firstTones;
    for (const ToneRecord& t : tones())
        if (std::abs(t.length_s - 0.3 * kTick_s) < 1e-9) firstTones.push_back(t.frequency_hz);
    ASSERT_EQ(firstTones.size(), 13u);
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ(firstTones[static_cast<std::size_t>(i)], Pc::speakerFrequency(344 + 7 * i));
    EXPECT_DOUBLE_EQ(firstTones[11], Pc::speakerFrequency(316));
}

struct CountCase {
    double amount, destination;
    int units;  // passes of the count
};

TEST_F(CountTransfer, RunsAmountPlusOnePassesAndEndsWithSourceZeroAndDestinationFull) {
    const CountCase cases[] = {{0, 37, 1}, {1, 0, 2}, {50, 40, 51}};
    for (const CountCase& c : cases) {
        backend.clearToneLog();
        double start = machine.now_s();
        countTransfer(c.amount, c.destination, 17, 57, 12, 16);
        EXPECT_EQ(countedUnits(tones()), c.units) << c.amount;
        EXPECT_NEAR(machine.now_s() - start, c.units * kUnit_s, 1e-6) << c.amount;
        EXPECT_TRUE(textShows(17, 57, " 0 ", 7)) << c.amount;
        EXPECT_TRUE(textShows(12, 16, numberText(c.destination + c.amount), 7)) << c.amount;
    }
}

TEST_F(CountTransfer, EightHundredUnitsTakeAbout18Seconds) {
    double start = machine.now_s();
    countTransfer(800, 0, 7, 57, 12, 16);
    EXPECT_NEAR(machine.now_s() - start, 17.6, 0.5);
}

TEST_F(CountTransfer, SoundOffIsSilentAndTakesAsLong) {
    double withSound = 0, without = 0;
    for (std::int16_t sound : {1, 0}) {
        machineState().soundOn = sound;
        backend.clearToneLog();
        double start = machine.now_s();
        countTransfer(30, 0, 17, 57, 12, 16);
        (sound ? withSound : without) = machine.now_s() - start;
        bool silent =
            std::all_of(tones().begin(), tones().end(), [](const ToneRecord& t) { return t.frequency_hz == 0; });
        EXPECT_EQ(silent, sound == 0);
    }
    EXPECT_NEAR(withSound, without, 1e-9);
}

TEST_F(CountTransfer, BackSpaceShowsTheFinalValuesAtOnce) {
    for (double at_s : {0.0, 0.3, 0.9}) {
        backend.clearToneLog();
        keyAfter(at_s, 8);
        countTransfer(50, 40, 17, 57, 12, 16);
        EXPECT_LT(countedUnits(tones()), 51) << at_s;
        EXPECT_TRUE(textShows(17, 57, " 0      ", 7)) << at_s;
        EXPECT_TRUE(textShows(12, 16, " 90 ", 7)) << at_s;
    }
}

TEST_F(CountTransfer, AnotherKeyTypedDuringACountIsLost) {
    keyAfter(0.1, 'x');
    countTransfer(20, 0, 17, 57, 12, 16);
    EXPECT_EQ(countedUnits(tones()), 21);
    EXPECT_EQ(machine.keysWaiting(), 0);
}

TEST_F(CountTransfer, AnUnshownSideIsNotPrinted) {
    printAt(17, 57, "XXXX");
    countTransfer(5, 0, 0, 0, 12, 16);
    EXPECT_TRUE(textShows(17, 57, "XXXX", 7));
    EXPECT_TRUE(textShows(12, 16, " 5 ", 7));
}

class HandleWin : public GameTest {};

TEST_F(HandleWin, ANewWinSoundsAndCountsUpInTheWinBox) {
    machineState().win = 20;
    EXPECT_EQ(handleWin(), GameState::winDecision);
    EXPECT_TRUE(heardEffect(tones(), 3));
    EXPECT_EQ(countedUnits(tones()), 21);
    EXPECT_TRUE(textShows(17, 57, " 20 ", 7));
    EXPECT_EQ(machineState().win, 20);
}

TEST_F(HandleWin, AStepDownIsNeitherAnnouncedNorCountedAgain) {
    machineState().win = 37;
    machineState().chooserResult = chooser::stepDown;
    double start = machine.now_s();
    EXPECT_EQ(handleWin(), GameState::winDecision);
    EXPECT_TRUE(tones().empty());
    EXPECT_LT(machine.now_s() - start, 0.01);
}

TEST_F(HandleWin, NothingLeftShowsZeroAndGoesIdle) {
    for (std::int16_t result : {chooser::spin, chooser::stepDown}) {
        printAt(17, 57, " 99 ");
        machineState().win = 0;
        machineState().chooserResult = result;
        EXPECT_EQ(handleWin(), GameState::idle);
        EXPECT_TRUE(textShows(17, 57, " 0      ", 7));
        EXPECT_TRUE(tones().empty());
    }
}

}  // namespace
