// The par sheet against the game: the committed sheet is what the game's tables and rules
// give, and seeded play through the game's own spin code lands where the exact figures say.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "apps/par/par_sheet.h"
#include "apps/par/par_simulation.h"
#include "machine/reels.h"
#include "tests/support/headless_pc.h"

namespace zarvoni::par {
namespace {

class ParSheetTest : public ::testing::Test {
protected:
    // One run for the suite: the tables are filled and the sheet worked out once.
    static void SetUpTestSuite() {
        run_ = new RunScope;
        fillReelTables();
        sheet_ = new ParSheet(computeParSheet(Settings{}));
    }
    static void TearDownTestSuite() {
        delete sheet_;
        sheet_ = nullptr;
        delete run_;
        run_ = nullptr;
    }
    static const ParSheet& sheet() { return *sheet_; }

private:
    inline static RunScope* run_ = nullptr;
    inline static ParSheet* sheet_ = nullptr;
};

TEST_F(ParSheetTest, CommittedParSheetIsWhatTheGameGives) {
    std::ifstream in(testing::sourceDir() + "/docs/PAR-SHEET.md", std::ios::binary);
    ASSERT_TRUE(in) << "docs/PAR-SHEET.md is missing";
    std::stringstream committed;
    committed << in.rdbuf();
    std::string made = parSheetMarkdown(sheet());
    if (committed.str() == made) return;

    std::istringstream a(committed.str()), b(made);
    std::string lineA, lineB;
    int line = 0;
    while (true) {
        ++line;
        bool moreA = static_cast<bool>(std::getline(a, lineA));
        bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) break;
        if (lineA != lineB || moreA != moreB) break;
    }
    ADD_FAILURE() << "The game's tables or rules no longer give the figures of docs/PAR-SHEET.md.\n"
                  << "First difference, line " << line << ":\n  committed: " << lineA << "\n  the game:  " << lineB
                  << "\nIf the change is meant, regenerate the sheet and commit it:\n"
                  << "  build/bin/zarvoni-par --write docs/PAR-SHEET.md";
}

constexpr long kSimulatedSpins = 1000000;  // per way of playing

class SimulatedLowerGame : public ParSheetTest, public ::testing::WithParamInterface<HoldPlay> {};

TEST_P(SimulatedLowerGame, AgreesWithTheExactFigures) {
    HoldPlay play = GetParam();
    const LowerFigures& exact = sheet().lower[static_cast<std::size_t>(play)];
    LowerMeasured m = simulateLower(play, kSimulatedSpins, 20261222, Settings{});
    // The interval of the exact long-run swing for this many spins.
    EXPECT_NEAR(m.returnPerCoin.mean, exact.returnPerCoin,
                kZ999 * exact.sdLongRun / std::sqrt(double(kSimulatedSpins)));
    EXPECT_TRUE(m.hitRate.covers(exact.hitRate))
        << m.hitRate.mean << " ± " << m.hitRate.halfWidth << " vs " << exact.hitRate;
    EXPECT_TRUE(m.holdsOfferedShare.covers(exact.holdsOfferedShare))
        << m.holdsOfferedShare.mean << " ± " << m.holdsOfferedShare.halfWidth << " vs " << exact.holdsOfferedShare;
}

INSTANTIATE_TEST_SUITE_P(HoldPlays, SimulatedLowerGame, ::testing::ValuesIn(kHoldPlays),
                         [](const ::testing::TestParamInfo<HoldPlay>& info) {
                             return std::string(info.param == HoldPlay::keep ? "KeepTheHolds" : "ReleaseTheHolds");
                         });

// The sheet is summed from the tables the game plays with: one entry changed there changes
// the figures of its own game and no other.
TEST_F(ParSheetTest, OneChangedStripEntryChangesItsGamesFigures) {
    struct Case {
        const char* what;
        Symbol* entry;
        Symbol symbol;
    };
    const Case cases[] = {
        {"lower reel 2, entry 9: 4 for 3", &lowerStrip()[1][9], 3},
        {"upper reel 3 at stake 8, entry 5: 0 for 4", &upperStrip()[2][2][5], 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *c.entry = c.symbol;
        ParSheet changed = computeParSheet(Settings{});
        fillReelTables();
        bool lower = c.entry >= &lowerStrip()[0][0] && c.entry <= &lowerStrip()[kReels - 1][kLowerCells];
        for (HoldPlay play : kHoldPlays) {
            double was = sheet().lower[static_cast<std::size_t>(play)].returnPerCoin;
            double now = changed.lower[static_cast<std::size_t>(play)].returnPerCoin;
            if (lower) EXPECT_NE(now, was);
            else EXPECT_EQ(now, was);
        }
        for (int level = 1; level <= kStakeLevels; ++level) {
            double was = sheet().upper[static_cast<std::size_t>(level - 1)].returnPerStake;
            double now = changed.upper[static_cast<std::size_t>(level - 1)].returnPerStake;
            if (!lower && level == 2) EXPECT_NE(now, was) << level;
            else EXPECT_EQ(now, was) << level;
        }
    }
}

TEST(ParOdds, DrawsAreCountedOverEveryGeneratorValue) {
    for (int n : {20, 26, 70, 100}) {
        SCOPED_TRACE(n);
        std::vector<double> odds = belowOdds(n);
        ASSERT_EQ(odds.size(), static_cast<std::size_t>(n));
        double sum = 0;
        for (double p : odds) {
            sum += p;
            // floor(R × n) takes each value on ⌊2³²/n⌋ or ⌈2³²/n⌉ of the generator's values.
            EXPECT_LE(std::fabs(p * kDrawValues - kDrawValues / n), 1.0);
        }
        EXPECT_DOUBLE_EQ(sum, 1.0);
    }
    // k is drawn again on 0: 1 to 25, even to within the generator's grain.
    std::vector<double> k = kOdds();
    ASSERT_EQ(k.size(), 26u);
    EXPECT_EQ(k[0], 0.0);
    for (std::size_t j = 1; j < k.size(); ++j) EXPECT_NEAR(k[j], 1.0 / 25, 1e-8) << j;
}

TEST(ParGamble, AWinIsGambledWhileItIsNotAboveTheLimit) {
    struct Case {
        double win, doubles, limit, expected;
    };
    // clang-format off
    const Case cases[] = {
        {64, 1, 100, 128},                          // one double brings it above
        {100, 1, 100, 200},                         // the limit itself is gambled
        {101, 1, 100, 101},                         // above: taken as it is
        {3, 1, 100, 192},                           // 3, 6, 12, 24, 48, 96, 192
        {3, 0.35, 100, 3 * std::pow(0.7, 6)},       // each stop keeps it with 35 %
        {50, 0.35, 100, 50 * 0.7 * 0.7},            // 50, 100, 200
        {0, 1, 100, 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(gambledWin(c.win, c.doubles, c.limit), c.expected) << c.win << " " << c.doubles;
}

}  // namespace
}  // namespace zarvoni::par
