/*
 * Plays the gamble on a win: a light climbs lamps 1 to 4 while a one-second timer event swaps the
 * winning pair, and a key stops the light, takes the win or carries it up. Each call of
 * winDecision is one turn and returns the next state, so the tests set win, lamp and pair in
 * machineState(), schedule a key inside the turn, and then check state, coins, screen and tones. A
 * win above 100 is not gambled but leads to a question. The timer runs on between turns and must
 * be off once the gamble is left.
 */
#include <gtest/gtest.h>

#include "config/settings.h"
#include "machine/gamble.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/upper_reels.h"
#include "machine/win_transfer.h"
#include "platform/cp737.h"
#include "runtime/traps.h"
#include "tests/machine/win_transfer_support.h"

using namespace zarvoni;
using namespace zarvoni::literals;
using zarvoni::testing::countedUnits;
using zarvoni::testing::GameTest;
using zarvoni::testing::heardEffect;

namespace {

TEST(GambleRules, WinningPairOneIsLamps1And3AndPairTwoIsLamps2And4) {
    struct Case {
        std::int16_t pair, lamp;
        bool wins;
    } cases[] = {{1, 1, true},  {1, 2, false}, {1, 3, true},  {1, 4, false},
                 {2, 1, false}, {2, 2, true},  {2, 3, false}, {2, 4, true}};
    for (const Case& c : cases) EXPECT_EQ(lampInWinningPair(c.lamp, c.pair), c.wins) << c.pair << "/" << c.lamp;
}

// The limit itself does not push: 0.35 lets the stop stand and 0.3501 moves the light on. A losing
// lamp needs no push, since stopping there loses anyway.
TEST(GambleRules, OnlyEnterOnAWinningLampAboveThe35PercentDrawPushesTheLight) {
    // clang-format off
    struct Case {
        double r;
        bool winning, enter, pushes;
    } cases[] = {
        {0.0, true, true, false},   {0.35, true, true, false},  {0.3501, true, true, true},
        {0.99, true, true, true},   {0.99, true, false, false}, {0.99, false, true, false},
        {0.10, false, false, false},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(stopPushesLight(c.r, c.winning, c.enter), c.pushes) << c.r;
}

class Gamble : public GameTest {
protected:
    void startWith(double win, std::int16_t lamp, std::int16_t pair) {
        MachineState& m = machineState();
        m.win = win;
        m.lampPos = lamp;
        m.winningPair = pair;
        // Restarts the one-second event, so that no flip of the pair falls into a case.
        setTrapState(Trap::timer, TrapState::off);
    }
    // A stop key typed while the light dwells on the next lamp.
    void stopWith(std::uint8_t key) { keyAfter(0.06, key); }
};

TEST_F(Gamble, AWinAtTheLimitIsGambledAndOneMoreAsks) {
    startWith(100, 4, 2);
    EXPECT_EQ(winDecision(), GameState::winDecision);
    EXPECT_EQ(machineState().lampPos, 1);  // the light climbed
    EXPECT_TRUE(timerOn());

    startWith(101, 4, 2);
    backend.key('o');
    // With 101 the light does not move at all: the question comes first, and 'o' adds the win to
    // the coins, 40 + 101 = 141.
    EXPECT_EQ(winDecision(), GameState::idle);
    EXPECT_EQ(machineState().lampPos, 4);
    EXPECT_FALSE(timerOn());
    EXPECT_EQ(machineState().coins, 141);
}

TEST_F(Gamble, TheLightDwells015SecondsAlsoAcrossMidnight) {
    machineState().soundOn = 0;  // no lamp tick: a turn is the dwell alone
    for (bool nearMidnight : {false, true}) {
        if (nearMidnight) {
            // Lands 0.07 s before midnight, less than one dwell, so the first turn already crosses
            // it. Started at 36000 s into the day, the jump is 50399.93 s.
            backend.setNow(machine.now_s() + 86400 - 0.07 - machine.secondsSinceMidnight());
            backend.wait(60);  // a script still running: the jump is not a program left waiting
        }
        double before_s = machine.secondsSinceMidnight();
        startWith(10, 1, 2);
        double start = machine.now_s();
        for (int turn = 0; turn < 3; ++turn) EXPECT_EQ(winDecision(), GameState::winDecision);
        // The average of three turns has to stay within 5 ms of the dwell; a wait that compared
        // times of day without allowing for the wrap would hang or end early here.
        double turn_s = (machine.now_s() - start) / 3;
        EXPECT_GE(turn_s, kLampDwell_s);
        EXPECT_LT(turn_s, kLampDwell_s + 0.005);
        if (nearMidnight) {
            EXPECT_LT(machine.secondsSinceMidnight(), before_s);  // the day rolled over
        }
    }
}

TEST_F(Gamble, DotOnAWinningLampAlwaysDoubles) {
    // Forty seeds rule out luck: if '.' were subject to the 35 percent draw of Enter, forty
    // doublings in a row would be practically impossible.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        seedRandom(seed);
        startWith(10, 1, 2);  // the light climbs to lamp 2: pair 2 wins there
        stopWith('.');
        ASSERT_EQ(winDecision(), GameState::winDecision) << seed;
        EXPECT_EQ(machineState().win, 20) << seed;
        EXPECT_EQ(machineState().lampPos, 2);
        EXPECT_TRUE(textShows(17, 57, " 20 ", 7));
    }
    EXPECT_TRUE(heardEffect(tones(), 9));
}

TEST_F(Gamble, EnterOnAWinningLampDoublesIn35PercentOfStops) {
    int doubled = 0, trials = 600;
    for (int i = 0; i < trials; ++i) {
        // Fixed seeds make the run repeatable: the same 600 stops are judged each time.
        seedRandom(static_cast<std::uint32_t>(1000 + i));
        machineState().soundOn = 0;
        startWith(10, 2, 1);  // up to lamp 3: pair 1 wins there
        stopWith('\r');
        GameState next = winDecision();
        if (next == GameState::winDecision) {
            ++doubled;
            EXPECT_EQ(machineState().lampPos, 3);
            EXPECT_EQ(machineState().win, 20);
        } else {
            EXPECT_EQ(next, GameState::idle);
            // From lamp 3 the push leads to lamp 4, which belongs to pair 2, so the win of pair 1
            // is lost.
            EXPECT_EQ(machineState().lampPos, 4);  // the light was pushed on
            EXPECT_EQ(machineState().win, 0);
        }
    }
    // Allows 174 to 246 doublings out of 600, about three standard deviations on either side of
    // the expected 210.
    EXPECT_NEAR(doubled / static_cast<double>(trials), 0.35, 0.06);
}

TEST_F(Gamble, AStopOnALosingLampLosesTheWin) {
    for (std::uint8_t key : {'.', '\r'}) {
        startWith(24, 2, 2);  // up to lamp 3: pair 2 loses there
        backend.clearToneLog();
        stopWith(key);
        EXPECT_EQ(winDecision(), GameState::idle);
        EXPECT_EQ(machineState().win, 0);
        // The win was not yet part of the coins, so losing it leaves them at 40.
        EXPECT_EQ(machineState().coins, 40);
        EXPECT_FALSE(timerOn());
        EXPECT_TRUE(heardEffect(tones(), 15));
        EXPECT_TRUE(textShows(17, 57, " 0      ", 7));
    }
}

// The limit is tested at the start of a turn, not after doubling: the first call returns 128
// without asking, and only the second one puts the question.
TEST_F(Gamble, SixtyFourDoubledIs128AndAsksAtOnce) {
    startWith(64, 1, 2);
    stopWith('.');
    ASSERT_EQ(winDecision(), GameState::winDecision);
    EXPECT_EQ(machineState().win, 128);
    std::int16_t lamp = machineState().lampPos;
    bool asked = false;
    // Queued ahead of the 'O', so it looks at the screen while the question is still waiting for
    // its answer.
    backend.call([&] { asked = textShows(13, 30, "Θες να συναιχίσεις επάνω;(N/o)"_cp, 7); });
    backend.key('O');
    EXPECT_EQ(winDecision(), GameState::idle);
    EXPECT_TRUE(asked);
    // The asking turn must leave the light where the doubling stopped it.
    EXPECT_EQ(machineState().lampPos, lamp);
    EXPECT_EQ(machineState().coins, 168);
}

TEST_F(Gamble, ITakesTheWinIntoTheCoins) {
    for (std::uint8_t key : {'I', 'i'}) {
        startWith(30, 4, 2);
        machineState().coins = 5;
        backend.clearToneLog();
        backend.key(key);  // typed before the turn: dropped
        keyAfter(0.06, key);
        EXPECT_EQ(winDecision(), GameState::idle);
        EXPECT_FALSE(timerOn());
        EXPECT_EQ(machineState().coins, 35);
        EXPECT_EQ(machineState().win, 0);
        EXPECT_TRUE(heardEffect(tones(), 5));
        // The count sounds one unit more than the win: 31 for 30 here, and 3 for a win of 2
        // further down.
        EXPECT_EQ(countedUnits(tones()), 31);
        EXPECT_TRUE(textShows(12, 16, " 35 ", 7));
        EXPECT_TRUE(textShows(17, 57, " 0      ", 7));
    }
}

TEST_F(Gamble, UCarriesTheWinUp) {
    for (std::uint8_t key : {'U', 'u'}) {
        startWith(30, 4, 2);
        keyAfter(0.06, key);
        EXPECT_EQ(winDecision(), GameState::upperGame);
        EXPECT_FALSE(timerOn());
        // The whole win moves into upperCredit and the coins stay untouched, so it exists in one
        // place at a time.
        EXPECT_EQ(machineState().upperCredit, 30);
        EXPECT_EQ(machineState().win, 0);
        EXPECT_EQ(machineState().coins, 40);
        EXPECT_TRUE(textShows(7, 57, " 30 ", 7));
        EXPECT_TRUE(textShows(17, 57, " 0        ", 7));
    }
}

TEST_F(Gamble, UWithTwoComesStraightBackDownAndIsGambledAgain) {
    startWith(2, 4, 2);
    keyAfter(0.06, 'U');
    ASSERT_EQ(winDecision(), GameState::upperGame);
    EXPECT_EQ(machineState().upperCredit, 2);
    // A credit of 2 is handed straight back as a win, so the way down passes through winArrival
    // and handleWin before the gamble resumes.
    ASSERT_EQ(runUpperReels(), GameState::winArrival);
    EXPECT_TRUE(textShows(7, 57, " 0        ", 7));
    EXPECT_TRUE(textShows(17, 57, " 2 ", 7));
    backend.clearToneLog();
    ASSERT_EQ(handleWin(), GameState::winDecision);
    EXPECT_TRUE(heardEffect(tones(), 3));
    EXPECT_EQ(countedUnits(tones()), 3);
    // Read after handleWin, so the next check depends only on the single step made by winDecision.
    std::int16_t lamp = machineState().lampPos;
    EXPECT_EQ(winDecision(), GameState::winDecision);
    EXPECT_TRUE(timerOn());
    EXPECT_EQ(machineState().lampPos, lamp == 4 ? 1 : lamp + 1);
    EXPECT_EQ(machineState().win, 2);
}

TEST_F(Gamble, OtherKeysAreDroppedWithWhateverWasTypedBehindThem) {
    startWith(10, 1, 2);
    backend.wait(0.06);
    // The light reaches lamp 2 while pair 2 wins, so a '.' that got through would double the win
    // to 20. Staying at 10 shows that it was thrown away with the x.
    backend.text("x.");
    EXPECT_EQ(winDecision(), GameState::winDecision);
    EXPECT_EQ(machineState().win, 10);
    EXPECT_EQ(machine.keysWaiting(), 0);
}

TEST_F(Gamble, TheOneSecondEventAlternatesThePairWhileTheLightClimbs) {
    startWith(10, 4, 2);
    machineState().soundOn = 0;
    int flips = 0;
    std::int16_t pair = machineState().winningPair;
    // At 0.15 s a turn, 22 turns last 3.3 s and meet the events at 1, 2 and 3 s. This works only
    // because the timer keeps running from one call to the next.
    for (int turn = 0; turn < 22; ++turn) {  // about 3.3 s
        ASSERT_EQ(winDecision(), GameState::winDecision);
        // A turn is much shorter than a second, so it holds at most one flip, and comparing once
        // per turn misses none.
        if (machineState().winningPair != pair) ++flips;
        pair = machineState().winningPair;
    }
    EXPECT_EQ(flips, 3);
    keyAfter(0.06, 'i');
    EXPECT_EQ(winDecision(), GameState::idle);
    EXPECT_FALSE(timerOn());
}

struct AnswerCase {
    std::u32string key;
    // The answer stored from an earlier question. For known keys it is chosen to point the other
    // way: 2 would take the win and 0 would carry it up, so the result can only come from the key.
    std::int16_t before;
    GameState next;
};

TEST_F(Gamble, TheContinueUpQuestionCarriesUpOrTakes) {
    // clang-format off
    const AnswerCase cases[] = {
        {U"N", 2, GameState::upperGame},  {U"n", 2, GameState::upperGame},  {U"Ν", 2, GameState::upperGame},
        {U"ν", 2, GameState::upperGame},  {U"\r", 2, GameState::upperGame}, {U"O", 0, GameState::idle},
        {U"o", 0, GameState::idle},       {U"Ο", 0, GameState::idle},       {U"ο", 0, GameState::idle},
        {U"\x1b", 0, GameState::idle},
        // A key the question does not know: the last answer holds.
        {U"x", 0, GameState::upperGame},  {U"x", 1, GameState::upperGame},  {U"x", 2, GameState::idle},
        {U"x", -1, GameState::idle},
    };
    // clang-format on
    for (const AnswerCase& c : cases) {
        // Starts from a fresh state, because the previous case leaves its own answer, coins and
        // credit behind.
        machineState() = MachineState{};
        MachineState& m = machineState();
        m.coins = 40;
        m.win = 150;
        m.upAnswer = c.before;
        // Switched on beforehand, so that the later check proves the question itself turns the
        // timer off.
        setTrapState(Trap::timer, TrapState::on);
        machine.pressText(c.key[0]);
        GameState next = winDecision();
        EXPECT_EQ(next, c.next) << static_cast<int>(c.key[0]);
        EXPECT_FALSE(timerOn());
        EXPECT_EQ(m.win, 0);
        if (c.next == GameState::upperGame) {
            EXPECT_EQ(m.upperCredit, 150);
            EXPECT_EQ(m.coins, 40);
        } else {
            EXPECT_EQ(m.coins, 190);
            EXPECT_EQ(m.upperCredit, 0);
        }
    }
}

TEST_F(Gamble, TheQuestionIsBlankedAfterTheAnswer) {
    startWith(200, 4, 2);
    backend.key('n');
    winDecision();
    // Thirty blanks cover the full length of the question, down to its closing bracket.
    EXPECT_TRUE(textShows(13, 30, std::string(30, ' '), 7));
}

}  // namespace
