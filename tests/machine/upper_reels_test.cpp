#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/upper_reels.h"
#include "machine/win_transfer.h"
#include "runtime/keys.h"
#include "tests/machine/win_transfer_support.h"

using namespace zarvoni;
using zarvoni::testing::countedUnits;
using zarvoni::testing::GameTest;
using zarvoni::testing::heardEffect;
using zarvoni::testing::noteHz;

namespace {

std::function<int()> ks(std::vector<int> values) {
    auto next = std::make_shared<std::size_t>(0);
    return [values, next] { return values.at((*next)++); };
}

class UpperRules : public ::testing::Test {
protected:
    RunScope run;
};

TEST_F(UpperRules, TheNineCombinationExamplePays108) {
    fillReelTables();
    UpperView v = upperView({3, 0, 6}, 4);
    EXPECT_EQ(v[0], (std::array<Symbol, 3>{9, 9, 9}));
    EXPECT_EQ(v[1], (std::array<Symbol, 3>{9, 11, 10}));
    EXPECT_EQ(v[2], (std::array<Symbol, 3>{9, 9, 9}));
    EXPECT_EQ(upperViewAmount(v, ks({})), 9 * 12);
}

struct ViewCase {
    const char* what;
    UpperView view;
    std::vector<int> ks;
    double amount;
};

TEST_F(UpperRules, EveryCombinationOfThreeEqualSymbolsPays) {
    const ViewCase cases[] = {
        {"4 across", {{{4, 2, 6}, {7, 4, 9}, {2, 6, 4}}}, {}, 100},
        {"11 in line", {{{11, 2, 6}, {11, 4, 9}, {11, 6, 2}}}, {}, 100},
        {"6", {{{6, 2, 0}, {0, 6, 9}, {9, 2, 6}}}, {}, 40},
        {"7", {{{7, 2, 0}, {0, 7, 9}, {9, 0, 7}}}, {}, 20},
        {"9", {{{9, 2, 0}, {9, 0, 4}, {0, 9, 2}}}, {}, 12},
        {"2 seen 2 × 3 × 1 times", {{{2, 2, 0}, {2, 2, 2}, {2, 0, 9}}}, {}, 6 * 8},
        {"empty cells never match", {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {}, 0},
        {"two rows only", {{{4, 4, 4}, {4, 4, 4}, {0, 2, 9}}}, {}, 0},
        {"10 by k, a k for each", {{{10, 2, 0}, {10, 0, 4}, {10, 10, 2}}}, {3, 5}, 8 * 3 + 8 * 5},
    };
    for (const ViewCase& c : cases) EXPECT_EQ(upperViewAmount(c.view, ks(c.ks)), c.amount) << c.what;
}

TEST_F(UpperRules, TheCreditSetsTheHighestStake) {
    const std::pair<double, int> cases[] = {{4, 1}, {7, 1}, {8, 2}, {11, 2}, {12, 3}, {15, 3}, {16, 4}, {800, 4}};
    for (auto [credit, level] : cases) EXPECT_EQ(maxStakeLevelFor(credit), level) << credit;
}

class UpperGame : public GameTest {
protected:
    void startWith(double credit) {
        MachineState& m = machineState();
        m.upperCredit = credit;
        m.upperPos = {5, 0, 0};
        m.win = 0;
        m.chooserResult = 0;
        printNumberAt(7, 57, credit);
    }
    void keys(const std::string& typed) {
        for (char c : typed) backend.key(static_cast<std::uint8_t>(c));
    }
    // The chooser drops what was typed before it: these wait until it waits for a key.
    void whenWaiting() {
        backend.wait(0.0005);
        backend.waitForIdle();
    }
    void typeWhenWaiting(const std::string& typed) {
        whenWaiting();
        keys(typed);
    }
    void lookWhenWaiting(std::function<void()> look) {
        whenWaiting();
        backend.call(std::move(look));
    }
    // Runs what is left of the script (keys for a chooser that did not come) and drops it.
    void drainScript() {
        while (!backend.scriptDone() || machine.keysWaiting() > 0) pollKey();
    }
    // The symbol colour at the middle cell of upper reel 1 (15 − s when inverted).
    int reel1Middle() const { return shownColour(240, 73); }
    static constexpr int kMagenta = 13;
};

TEST_F(UpperGame, ACreditOf3GoesStraightBackDownAndIsCountedUpAgain) {
    startWith(3);
    EXPECT_EQ(runUpperReels(), GameState::winArrival);
    MachineState& m = machineState();
    EXPECT_EQ(m.win, 3);
    EXPECT_EQ(m.upperCredit, 0);
    EXPECT_TRUE(textShows(7, 57, " 0        ", 7));
    EXPECT_TRUE(textShows(17, 57, " 3 ", 7));
    EXPECT_FALSE(textShows(13, 31, "       4", kMagenta));  // no chooser
    EXPECT_EQ(handleWin(), GameState::winDecision);
    EXPECT_TRUE(heardEffect(tones(), 3));
    EXPECT_EQ(countedUnits(tones()), 4);
}

TEST_F(UpperGame, AboveEndCoinsTheCreditIsCashedOutAtTheLimitItIsPlayed) {
    startWith(801);
    EXPECT_EQ(runUpperReels(), GameState::idle);
    EXPECT_EQ(machineState().coins, 841);
    EXPECT_EQ(machineState().upperCredit, 0);
    EXPECT_TRUE(heardEffect(tones(), 5));
    EXPECT_EQ(countedUnits(tones()), 802);
    EXPECT_TRUE(textShows(7, 57, " 0 ", 7));
    EXPECT_TRUE(textShows(12, 16, " 841 ", 7));
    EXPECT_TRUE(textShows(17, 57, " 0      ", 7));
    EXPECT_FALSE(textShows(13, 31, "      16", kMagenta));

    backend.clearToneLog();
    machineState().coins = 40;
    startWith(800);
    bool chooserShown = false;
    lookWhenWaiting([&] { chooserShown = textShows(13, 31, "       4", kMagenta); });
    keys("I");
    EXPECT_EQ(runUpperReels(), GameState::idle);
    EXPECT_TRUE(chooserShown);
    EXPECT_EQ(machineState().coins, 840);
    EXPECT_TRUE(heardEffect(tones(), 5));
}

TEST_F(UpperGame, TheChooserEndsWithEnterEscOrI) {
    struct Case {
        char key;
        std::int16_t result;
    } cases[] = {{'\r', chooser::spin}, {'\x1b', chooser::stepDown}, {'I', chooser::take}, {'i', chooser::take}};
    for (const Case& c : cases) {
        std::int16_t level = 1, result = 7;
        keys(std::string("x\0H", 3) + c.key);  // a letter and an arrow change nothing
        chooseStake(level, 4, 13, 31, kStakeLabels, result, machineState().upperPos);
        EXPECT_EQ(result, c.result) << int(c.key);
        EXPECT_EQ(level, 1);
    }
}

TEST_F(UpperGame, SpaceCyclesTheLevelsTheCreditAllowsAndRedrawsTheNegatives) {
    machineState().upperPos = {1, 0, 0};
    std::vector<std::string> labels;
    std::vector<int> middles;
    auto look = [&] {
        for (const char* label : {"       4", "       8", "      12", "      16"})
            if (textShows(13, 31, label, 7)) labels.push_back(label);
        middles.push_back(reel1Middle());
    };
    std::int16_t level = 4, result = 0;  // above what 15 allows: lowered to 3
    for (int i = 0; i < 4; ++i) {
        lookWhenWaiting(look);
        backend.key(' ');
    }
    lookWhenWaiting(look);
    backend.key('\r');
    chooseStake(level, maxStakeLevelFor(15), 13, 31, kStakeLabels, result, machineState().upperPos);
    EXPECT_EQ(labels, (std::vector<std::string>{"      12", "       4", "       8", "      12", "       4"}));
    // Reel 1 at position 1 shows level 4's 2 inverted in its middle at level 1, a 2 above.
    EXPECT_EQ(middles, (std::vector<int>{2, 15 - 2, 2, 2, 15 - 2}));
    EXPECT_EQ(level, 1);
    EXPECT_EQ(result, chooser::spin);

    level = 1;
    keys("  \r");  // with only stake 4 allowed Space stays at 4
    chooseStake(level, maxStakeLevelFor(4), 13, 31, kStakeLabels, result, machineState().upperPos);
    EXPECT_EQ(level, 1);
}

TEST_F(UpperGame, EscMovesTheCreditDownCountedOnce) {
    startWith(40);
    typeWhenWaiting("\x1b");
    EXPECT_EQ(runUpperReels(), GameState::winArrival);
    MachineState& m = machineState();
    EXPECT_EQ(m.win, 40);
    EXPECT_EQ(m.upperCredit, 0);
    EXPECT_EQ(m.chooserResult, chooser::stepDown);
    EXPECT_EQ(countedUnits(tones()), 41);
    EXPECT_TRUE(textShows(7, 57, " 0        ", 7));
    EXPECT_TRUE(textShows(17, 57, " 40 ", 7));
    backend.clearToneLog();
    EXPECT_EQ(handleWin(), GameState::winDecision);
    EXPECT_TRUE(tones().empty());
}

// Seeds tried until each kind of first spin has been seen: the outcome of a spin is the
// reels' luck, so the cases are found, not forced.
struct SpinOutcome {
    GameState next = GameState::idle;
    double win = 0, spinWin = 0, credit = 0;
    std::int16_t chooserResult = 0, stakeLevel = 0;
};

TEST_F(UpperGame, ACreditOf4PlaysOnlyStake4AndALostSpinEndsWithNothing) {
    bool sawLoss = false, sawWin = false;
    for (std::uint32_t seed = 1; seed < 100 && !(sawLoss && sawWin); ++seed) {
        seedRandom(seed);
        startWith(4);
        typeWhenWaiting(" \r");
        typeWhenWaiting("\x1b");
        GameState next = runUpperReels();
        MachineState& m = machineState();
        EXPECT_EQ(m.upperCredit, 0);
        EXPECT_EQ(m.stakeLevel, 1);
        if (m.chooserResult == chooser::spin) {  // lost: nothing left for the Esc
            sawLoss = true;
            EXPECT_EQ(m.spinWin, 0);
            EXPECT_EQ(next, GameState::winArrival);
            EXPECT_EQ(m.win, 0);
            EXPECT_TRUE(textShows(7, 57, " 0        ", 7));
            EXPECT_EQ(handleWin(), GameState::idle);
            EXPECT_TRUE(textShows(17, 57, " 0      ", 7));
            drainScript();
        } else {
            sawWin = true;
            EXPECT_GT(m.spinWin, 0);
            EXPECT_EQ(m.win, m.spinWin);  // 4 − 4 + the win, moved down
        }
    }
    EXPECT_TRUE(sawLoss);
    EXPECT_TRUE(sawWin);
}

TEST_F(UpperGame, AfterALostSpinAtLevel3ACreditOf15StepsDownWith3) {
    bool sawLoss = false;
    for (std::uint32_t seed = 1; seed < 100 && !sawLoss; ++seed) {
        seedRandom(seed);
        startWith(15);
        typeWhenWaiting("  \r");
        typeWhenWaiting("\x1b");
        GameState next = runUpperReels();
        MachineState& m = machineState();
        drainScript();
        if (m.chooserResult != chooser::spin) continue;  // it won: stepped down with Esc
        sawLoss = true;
        EXPECT_EQ(m.stakeLevel, 3);
        EXPECT_EQ(next, GameState::winArrival);
        EXPECT_EQ(m.win, 3);
        EXPECT_TRUE(textShows(7, 57, " 0        ", 7));
        EXPECT_TRUE(textShows(17, 57, " 3 ", 7));
        backend.clearToneLog();
        EXPECT_EQ(handleWin(), GameState::winDecision);
        EXPECT_TRUE(heardEffect(tones(), 3));
    }
    EXPECT_TRUE(sawLoss);
}

TEST_F(UpperGame, ASpinCostsItsStakeAndAWinIsCountedIntoTheCreditAfter04Seconds) {
    int wins = 0, losses = 0;
    for (std::uint32_t seed = 1; seed < 200 && (wins < 3 || losses < 3); ++seed) {
        seedRandom(seed);
        startWith(100);
        backend.clearToneLog();
        typeWhenWaiting(" \r");  // stake 8, spin
        bool sameStake = false;
        lookWhenWaiting([&] { sameStake = textShows(13, 31, "       8", kMagenta); });
        keys("\x1b");
        ASSERT_EQ(runUpperReels(), GameState::winArrival);
        MachineState& m = machineState();
        EXPECT_TRUE(sameStake) << seed;
        EXPECT_EQ(m.stakeLevel, 2);
        // The view the spin stopped at pays what the spin paid (k aside).
        UpperView view = upperView(m.upperPos, 2);
        bool hasTen = false;
        for (const auto& reel : view)
            for (Symbol s : reel) hasTen = hasTen || s == 10;
        if (!hasTen) {
            EXPECT_EQ(m.spinWin, upperViewAmount(view, ks({}))) << seed;
        }
        EXPECT_EQ(m.win, 100 - 8 + m.spinWin) << seed;
        EXPECT_TRUE(heardEffect(tones(), 14));
        if (m.spinWin == 0) {
            ++losses;
            continue;
        }
        ++wins;
        // From the stop of reel 3 to the first counting tone.
        const auto& log = tones();
        double reel3Stop = -1, countStart = -1;
        for (const ToneRecord& t : log) {
            if (t.frequency_hz == noteHz(0, zarvoni::testing::F)) reel3Stop = t.start_s;
            if (reel3Stop >= 0 && countStart < 0 && t.frequency_hz == Pc::speakerFrequency(344)) countStart = t.start_s;
        }
        ASSERT_GE(reel3Stop, 0);
        EXPECT_NEAR(countStart - reel3Stop, kUpperWinPause_s, 0.002) << seed;
    }
    EXPECT_GE(wins, 3);
    EXPECT_GE(losses, 3);
}

}  // namespace
