/*
 * Checks the cris cross game from its pure rules up to a whole spin. The rule tests give
 * crisCrossAmount a window of three reels by three rows and a source of k values, and compare the
 * sum it pays for matches in whatever rows they stand. The game tests run the random draw and the
 * evaluation against the simulated machine, reading the results from the shared machineState(),
 * the tone log and the text screen. Reel tables must be filled before positions can be turned into
 * symbols.
 */
#include <gtest/gtest.h>

#include <vector>

#include "machine/cris_cross.h"
#include "machine/lower_reels.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "tests/machine/win_transfer_support.h"

using namespace zarvoni;
using zarvoni::testing::GameTest;
using zarvoni::testing::heardEffect;

namespace {

// k values handed out in turn, for the wins of symbol 10.
struct FixedK {
    // at() throws when more k values are drawn than a case lists, so an extra draw cannot go
    // unnoticed; next then tells how many were taken.
    std::vector<int> values;
    std::size_t next = 0;
    // The returned function holds a pointer to this object, so the FixedK must outlive every call
    // made through it.
    std::function<int()> source() {
        return [this] { return values.at(next++); };
    }
};

// Returns 1 after recording the failure, so the calculation still finishes and the amount is
// compared as well.
std::function<int()> noK() {
    return [] {
        ADD_FAILURE() << "k drawn without a symbol 10";
        return 1;
    };
}

class CrisCrossRules : public ::testing::Test {
protected:
    void SetUp() override { fillReelTables(); }
    RunScope run;
};

struct ViewCase {
    const char* what;
    // One step shifts a reel's window by one cell: reel 1 shows 2 3 12 at position 0 and 3 12 1 at
    // position 1, which lifts the 3 from the middle to the top.
    std::array<std::int16_t, 3> positions;
    double crisCross;
    double middleLine;
};

TEST_F(CrisCrossRules, ReelPositionsPayEveryRowCombination) {
    const ViewCase cases[] = {
        // 3 in the top row of reel 1, the middle of reel 2, the bottom of reel 3.
        {"3 across three rows", {1, 0, 24}, 200, 0},
        // reel 1: 7 on top; reel 2: 7, 13, 7; reel 3 without a 7.
        {"two pairs of 7", {6, 10, 0}, 8, 0},
        // 3 in the middle row of all three: the same as the middle line pays.
        {"3 in a line", {0, 0, 0}, 200, 200},
    };
    for (const ViewCase& c : cases) {
        std::int16_t pairDraw10 = 0;
        // Cris cross adds up matches: the two 7s of reel 2 each pair with the 7 of reel 1, 4 + 4 =
        // 8, while the middle line sees no match there and pays 0.
        EXPECT_EQ(crisCrossAmount(lowerView(c.positions), noK(), pairDraw10), c.crisCross) << c.what;
        machineState().lowerPos = c.positions;
        EXPECT_EQ(middleLineAmount(middleRow()), c.middleLine) << c.what;
    }
}

TEST_F(CrisCrossRules, NoPairOnReels1And2PaysNothingWhateverReel3Shows) {
    for (std::int16_t p1 = 0; p1 < kLowerCells; ++p1)
        for (std::int16_t p2 = 0; p2 < kLowerCells; ++p2) {
            // Reel 3 stands at 0 only to complete the call; just the first two columns are read to
            // find the pairs.
            LowerView v = lowerView({p1, p2, 0});
            bool anyPair = false;
            for (Symbol a : v[0])
                for (Symbol b : v[1]) anyPair = anyPair || a == b;
            if (anyPair) continue;
            for (std::int16_t p3 = 0; p3 < kLowerCells; ++p3) {
                std::int16_t pairDraw10 = 0;
                // noK also proves that no k is drawn for these windows, even when reel 3 shows a
                // 10.
                ASSERT_EQ(crisCrossAmount(lowerView({p1, p2, p3}), noK(), pairDraw10), 0)
                    << p1 << " " << p2 << " " << p3;
            }
        }
}

struct TableCase {
    // Indexed by reel first, then by row: each inner triple is one reel from top to bottom, not
    // one row.
    LowerView view;
    double amount;
};

// A triple adds to the pair it grows from, so the expected sums hold both: symbol 4 pays 12 for
// the pair and 88 more for the triple, 100 in all.
TEST_F(CrisCrossRules, PairsAndTriplesPayByTheTable) {
    const TableCase cases[] = {
        // A pair of each symbol on the top rows, nothing else matching.
        {{{{3, 1, 2}, {3, 5, 6}, {7, 8, 9}}}, 20},
        {{{{4, 1, 2}, {4, 5, 6}, {7, 8, 9}}}, 12},
        {{{{5, 1, 2}, {5, 4, 6}, {7, 8, 9}}}, 12},
        {{{{6, 1, 2}, {6, 5, 3}, {7, 8, 9}}}, 4},
        {{{{13, 1, 2}, {13, 5, 6}, {7, 8, 9}}}, 4},
        // Triples: the pair amount and the triple amount.
        {{{{4, 1, 2}, {5, 4, 6}, {7, 8, 4}}}, 100},
        {{{{6, 1, 2}, {5, 3, 6}, {6, 8, 7}}}, 40},
        {{{{7, 1, 2}, {5, 3, 7}, {7, 8, 6}}}, 20},
        {{{{8, 1, 2}, {5, 3, 8}, {8, 4, 6}}}, 16},
        {{{{13, 1, 2}, {5, 3, 13}, {13, 4, 6}}}, 16},
        {{{{12, 1, 2}, {5, 3, 12}, {12, 4, 6}}}, 8},
        // A pair that meets reel 3 in two rows pays its triple twice.
        {{{{3, 1, 2}, {5, 3, 6}, {3, 8, 3}}}, 20 + 2 * 180},
        // Two kinds of pair at once.
        {{{{1, 2, 6}, {2, 1, 7}, {8, 9, 12}}}, 8},
    };
    for (const TableCase& c : cases) {
        std::int16_t pairDraw10 = 0;
        EXPECT_EQ(crisCrossAmount(c.view, noK(), pairDraw10), c.amount) << c.view[0][0] << c.view[0][1] << c.view[0][2];
    }
}

TEST_F(CrisCrossRules, SymbolTenPaysByKAndTheTripleLessFourTimesThePairsK) {
    // clang-format off
    struct Case {
        LowerView view;
        std::vector<int> ks;
        double amount;
        std::int16_t pairDraw10;
    } cases[] = {
        {{{{10, 1, 2}, {3, 10, 6}, {7, 8, 9}}}, {5}, 20, 5},                  // pair: 4 × 5
        {{{{10, 1, 2}, {3, 10, 6}, {7, 10, 9}}}, {5, 7}, 20 + 56 - 20, 5},    // triple: 8 × 7 − 4 × 5
        {{{{10, 1, 2}, {3, 4, 6}, {10, 10, 10}}}, {}, 0, 0},                  // no pair: nothing drawn
    };
    // clang-format on
    for (Case& c : cases) {
        FixedK k{c.ks};
        // Starts at a value no case expects, so the last case shows that crisCrossAmount sets it
        // to 0 even when it draws nothing.
        std::int16_t pairDraw10 = 99;
        EXPECT_EQ(crisCrossAmount(c.view, k.source(), pairDraw10), c.amount);
        // Keeps the k of the pair, not that of the triple: with draws 5 and 7 it stays 5.
        EXPECT_EQ(pairDraw10, c.pairDraw10);
        EXPECT_EQ(k.next, c.ks.size());
    }
}

// 0.5099 still fails the first draw and 0.515 passes, so the limit lies above 0.50 itself. The
// second draw passes at 0.2499 and fails at 0.25.
TEST(CrisCrossDraw, FirstDrawAbove50ThenSecondBelow5) {
    struct Case {
        double r;
        bool first, second;
    } cases[] = {{0.0, false, true},    {0.50, false, false}, {0.5099, false, false}, {0.515, true, false},
                 {0.2499, false, true}, {0.25, false, false}, {0.99, true, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(crisCrossFirstDrawPasses(c.r), c.first) << c.r;
        EXPECT_EQ(crisCrossSecondDrawPasses(c.r), c.second) << c.r;
    }
}

class CrisCrossGame : public GameTest {};

TEST_F(CrisCrossGame, AboutOneSpinIn8IsCrisCross) {
    machineState().soundOn = 0;
    int hits = 0, draws = 20000;
    for (int i = 0; i < draws; ++i) {
        crisCrossDraw();
        if (machineState().crisCross) ++hits;
    }
    // The first draw passes for 49 values in 100 and the second for a quarter, so both pass in
    // 0.49 × 0.25 = 0.1225 of spins. The tolerance is about four standard deviations for 20000
    // draws.
    EXPECT_NEAR(hits / static_cast<double>(draws), 0.1225, 0.01);
}

TEST_F(CrisCrossGame, ACrisCrossSpinIsAnnouncedWithEffect1InYellow) {
    int seen = 0;
    for (std::uint32_t seed = 1; seen < 3 && seed < 200; ++seed) {
        seedRandom(seed);
        backend.clearToneLog();
        // Blanks the field first, so that the text of an earlier hit cannot be taken for a new
        // one, nor spoil the check after a miss.
        printAt(17, 33, "          ");
        crisCrossDraw();
        if (!machineState().crisCross) {
            EXPECT_TRUE(tones().empty());
            EXPECT_TRUE(textShows(17, 33, "          ", 7));
            continue;
        }
        ++seen;
        EXPECT_TRUE(heardEffect(tones(), 1));
        // Foreground: the fanfare is over before the spin goes on.
        EXPECT_GE(machine.now_s() + 1e-9, tones().back().start_s + tones().back().length_s);
        EXPECT_TRUE(textShows(17, 33, "cris cross", 14));
        // The yellow is used for the announcement alone; later text must come out in colour 7
        // again.
        EXPECT_EQ(currentForeground(), 7);
    }
    EXPECT_EQ(seen, 3);
}

TEST_F(CrisCrossGame, ALosingCrisCrossSpinFlipsHoldsOfferedAndAWinClearsIt) {
    MachineState& m = machineState();
    // Both starting values are needed: a win must clear the flag from either one, while a loss
    // must turn each into its opposite.
    for (bool offered : {false, true}) {
        m.holdsOffered = offered;
        m.lowerPos = {0, 3, 3};  // 2 3 12 / 9 2 7 / 13 1 12: a pair of 2
        m.win = 0;
        EXPECT_EQ(evaluateCrisCross(), GameState::winArrival);
        EXPECT_EQ(m.win, 4);
        EXPECT_EQ(m.spinWin, 4);
        EXPECT_FALSE(m.holdsOffered);

        m.holdsOffered = offered;
        m.lowerPos = {1, 8, 0};  // 3 12 1 / 4 7 13: no pair
        m.win = 0;
        EXPECT_EQ(evaluateCrisCross(), GameState::idle);
        EXPECT_EQ(m.win, 0);
        EXPECT_EQ(m.holdsOffered, !offered);
    }
}

}  // namespace
