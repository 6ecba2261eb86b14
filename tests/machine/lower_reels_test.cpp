/*
 * Checks the rules of the lower reels without drawing anything: what the middle row pays, how k is
 * drawn, which reels are held and which of them a spin moves. Most functions take their input as
 * arguments and return a value; evaluateMiddleLine instead reads the reel positions and leaves win
 * and holdsOffered in machineState(). The reel tables must be filled first, since positions are
 * looked up by symbol.
 */
#include <gtest/gtest.h>

#include "machine/lower_reels.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "tests/machine/machine_fixture.h"

using namespace zarvoni;
using zarvoni::testing::positionWithMiddle;

namespace {

class LowerReelRules : public ::testing::Test {
protected:
    // The fixed seed keeps random draws the same from run to run and independent of earlier tests.
    void SetUp() override {
        fillReelTables();
        seedRandom(99);
    }
    RunScope run;
    // Puts the lower reels where their middle row shows these symbols.
    void showMiddle(Symbol a, Symbol b, Symbol c) {
        machineState().lowerPos = {positionWithMiddle(1, a), positionWithMiddle(2, b), positionWithMiddle(3, c)};
        // Confirms that the positions really show the wanted row, so a bad lookup is not mistaken
        // for a wrong payment.
        ASSERT_EQ(middleRow(), (MiddleRow{a, b, c}));
    }
};

struct PayCase {
    MiddleRow row;
    double amount;
};

// Matches count from the left: 3 3 7 pays 20, but 7 3 3 and 3 7 3 pay nothing. The amount for
// three alike is the whole payment and already includes the pair.
TEST_F(LowerReelRules, MiddleRowPaysByTheTable) {
    // clang-format off
    const PayCase cases[] = {
        {{3, 3, 7}, 20},  {{3, 3, 3}, 200}, {{7, 3, 3}, 0},   {{3, 7, 3}, 0},   {{4, 4, 1}, 12},
        {{4, 4, 4}, 100}, {{5, 5, 5}, 100}, {{5, 5, 2}, 12},  {{6, 6, 6}, 40},  {{6, 6, 1}, 4},
        {{7, 7, 7}, 20},  {{7, 7, 2}, 4},   {{8, 8, 8}, 16},  {{13, 13, 13}, 16}, {{13, 13, 1}, 4},
        {{1, 1, 1}, 8},   {{2, 2, 2}, 8},   {{9, 9, 9}, 8},   {{12, 12, 12}, 8}, {{12, 12, 2}, 4},
        {{1, 2, 2}, 0},
    };
    // clang-format on
    for (const PayCase& c : cases)
        EXPECT_EQ(middleLineAmount(c.row), c.amount) << c.row[0] << " " << c.row[1] << " " << c.row[2];
}

TEST_F(LowerReelRules, Symbol10PaysTimesAFreshK) {
    for (MiddleRow row : {MiddleRow{10, 10, 10}, MiddleRow{10, 10, 2}}) {
        for (std::uint32_t seed : {1u, 2u, 3u, 77u}) {
            seedRandom(seed);
            int k = drawK();
            // Seeding again makes middleLineAmount draw the same k that was just read. With k = 3,
            // three 10s pay 24 and a pair pays 12.
            seedRandom(seed);
            EXPECT_EQ(middleLineAmount(row), (row[2] == 10 ? 8 : 4) * k);
            EXPECT_TRUE(k >= 1 && k <= 25);
        }
    }
}

TEST(RandomDraws, KIsNeverZeroAndCoversItsRange) {
    RunScope run;
    seedRandom(5);
    // Has 26 places so that the index is k itself, leaving place 0 to catch a zero.
    std::array<int, 26> seen{};
    for (int i = 0; i < 5000; ++i) ++seen[static_cast<std::size_t>(drawK())];
    EXPECT_EQ(seen[0], 0);
    for (int k = 1; k <= 25; ++k) EXPECT_GT(seen[static_cast<std::size_t>(k)], 0) << k;
}

// The flag matters for the next spin: a win withdraws the offer whatever it was, while losing
// spins switch it on and off in turn.
TEST_F(LowerReelRules, EvaluationSetsTheWinOrFlipsHoldsOffered) {
    struct Case {
        MiddleRow row;
        bool offeredBefore;
        GameState next;
        double win;
        bool offeredAfter;
    };
    const Case cases[] = {
        {{3, 3, 7}, false, GameState::winArrival, 20, false},
        {{3, 3, 3}, true, GameState::winArrival, 200, false},
        {{7, 3, 3}, false, GameState::idle, 0, true},
        {{7, 3, 3}, true, GameState::idle, 0, false},
    };
    for (const Case& c : cases) {
        showMiddle(c.row[0], c.row[1], c.row[2]);
        machineState().win = 0;
        machineState().holdsOffered = c.offeredBefore;
        EXPECT_EQ(evaluateMiddleLine(), c.next);
        EXPECT_EQ(machineState().win, c.win);
        EXPECT_EQ(machineState().holdsOffered, c.offeredAfter);
    }
}

// With 3 3 3 all pairs match and reels 1 and 3 are chosen, so that pair is preferred to 2 and 3. A
// pair on reels 1 and 2 alone holds nothing; it already pays as it stands.
TEST_F(LowerReelRules, AutomaticHoldsPreferReels1And3) {
    struct Case {
        MiddleRow row;
        ReelSet held;
    };
    // clang-format off
    const Case cases[] = {
        {{7, 3, 3}, {false, true, true}},
        {{3, 7, 3}, {true, false, true}},
        {{3, 3, 3}, {true, false, true}},
        {{3, 3, 7}, {false, false, false}},
        {{1, 2, 4}, {false, false, false}},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(automaticHolds(c.row), c.held);
}

TEST_F(LowerReelRules, HoldKeysActOnlyWhileHoldsAreOffered) {
    using K = HoldAction::Kind;
    struct Case {
        char key;
        bool offered;
        ReelSet held;
        // An empty action means that the key does nothing. A release names reel 0, because it
        // frees all held reels at once.
        HoldAction action;
    };
    const ReelSet none{false, false, false};
    const Case cases[] = {
        {'i', true, none, {K::hold, 1, 10}},
        {'I', true, none, {K::hold, 1, 10}},
        {'o', true, none, {K::hold, 2, 11}},
        {'P', true, none, {K::hold, 3, 12}},
        {'i', true, {true, false, false}, {}},  // already held
        {'p', true, {true, false, false}, {K::hold, 3, 12}},
        {' ', true, {false, true, false}, {K::release, 0, 13}},
        {' ', true, none, {}},  // nothing to release
        {'i', false, none, {}},
        {'O', false, none, {}},
        {'p', false, none, {}},
        {' ', false, {true, true, false}, {}},
        {'u', true, none, {}},
        {'\x8E', true, none, {}},  // Greek Ο is not a hold key
    };
    for (const Case& c : cases) EXPECT_EQ(holdKeyAction(c.key, c.offered, c.held), c.action) << "key " << c.key;
}

TEST_F(LowerReelRules, EveryHoldCombinationMovesExactlyTheOtherReels) {
    struct Phase {
        // The reels still turning in this phase, not those that have stopped.
        ReelSet reels;
        int effect;
    };
    struct Case {
        bool offered;
        ReelSet held;
        bool resetReel1;
        bool clearsOffered;
        std::vector<Phase> phases;
    };
    const ReelSet all{true, true, true};
    // One reel stops after each phase, from left to right. The effect follows the leftmost reel
    // still turning: 6 for reel 1, 7 for reel 2 and 8 for reel 3.
    const std::vector<Phase> full = {{all, 6}, {{false, true, true}, 7}, {{false, false, true}, 8}};
    const Case cases[] = {
        {false, {false, false, false}, true, true, full},
        {false, {true, true, true}, true, true, full},  // holds not offered: what is held does not count
        {true, {false, false, false}, false, true, full},
        {true, {true, true, true}, false, false, {}},
        {true, {false, false, true}, false, false, {{{true, true, false}, 6}, {{false, true, false}, 7}}},
        {true, {true, false, false}, false, false, {{{false, true, true}, 7}, {{false, false, true}, 8}}},
        {true, {false, true, false}, false, false, {{{true, false, true}, 6}, {{false, false, true}, 8}}},
        {true, {false, true, true}, false, false, {{{true, false, false}, 6}}},
        {true, {true, false, true}, false, false, {{{false, true, false}, 7}}},
        {true, {true, true, false}, false, false, {{{false, false, true}, 8}}},
    };
    for (const Case& c : cases) {
        // Held reels drop out of every phase, so there are as many phases as free reels: with reel
        // 2 held, reels 1 and 3 turn with effect 6, then reel 3 alone with effect 8. With all
        // three held the plan is empty.
        SpinPlan plan = spinPlan(c.offered, c.held);
        SCOPED_TRACE(::testing::Message()
                     << "offered " << c.offered << " held " << c.held[0] << c.held[1] << c.held[2]);
        EXPECT_EQ(plan.resetReel1, c.resetReel1);
        // The offer is used up only by a spin that moves all three reels; any valid hold leaves it
        // standing.
        EXPECT_EQ(plan.clearsHoldsOffered, c.clearsOffered);
        // Stops here on a mismatch, since the loop below indexes the expected phases by the plan's
        // count.
        ASSERT_EQ(plan.phaseCount, static_cast<int>(c.phases.size()));
        for (int i = 0; i < plan.phaseCount; ++i) {
            EXPECT_EQ(plan.phases[i].reels, c.phases[i].reels) << "phase " << i + 1;
            EXPECT_EQ(plan.phases[i].effect, c.phases[i].effect) << "phase " << i + 1;
        }
    }
}

}  // namespace
