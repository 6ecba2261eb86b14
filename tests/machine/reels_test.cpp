#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "machine/reel_drawing.h"
#include "machine/reels.h"
#include "tests/machine/machine_fixture.h"

using namespace zarvoni;
using zarvoni::testing::MachineTest;

namespace {

// The tables live in a run of the program.
class ReelStrips : public ::testing::Test {
protected:
    RunScope run;
};
class ReelPositions : public ReelStrips {};

TEST_F(ReelStrips, AreFilledFromTheBuiltInTables) {
    fillReelTables();
    for (int r = 0; r < kReels; ++r) EXPECT_EQ(lowerStrip()[r], kLowerStripData[r]);
    for (int level = 1; level <= kStakeLevels; ++level)
        for (int r = 0; r < kReels; ++r) EXPECT_EQ(upperStrip()[level][r], kUpperStripData[level - 1][r]);
}

// The strips as tabled: a slip in one entry breaks one of these.
TEST_F(ReelStrips, LowerStripsHaveTheirShape) {
    fillReelTables();
    for (int r = 0; r < kReels; ++r) {
        const LowerStrip& s = lowerStrip()[r];
        EXPECT_EQ(s[0], s[25]) << "reel " << r + 1;
        EXPECT_EQ(s[1], 3) << "reel " << r + 1;
        for (Symbol once : {3, 4, 5}) EXPECT_EQ(std::count(s.begin() + 1, s.end(), once), 1) << "reel " << r + 1;
        EXPECT_EQ(std::count(s.begin(), s.end(), 11), 0);
        for (Symbol x : s) EXPECT_TRUE(x >= 1 && x <= 13);
    }
    // Spot checks against the table, one per reel, at both ends.
    EXPECT_EQ(lowerStrip()[0][4], 10);
    EXPECT_EQ(lowerStrip()[1][15], 10);
    EXPECT_EQ(lowerStrip()[2][23], 9);
}

TEST_F(ReelStrips, UpperStripsFillEmptyCellsAsTheStakeRises) {
    fillReelTables();
    const std::set<Symbol> used = {2, 4, 6, 7, 9, 10, 11};
    for (int r = 0; r < kReels; ++r) {
        for (int level = 1; level <= kStakeLevels; ++level) {
            const UpperStrip& s = upperStrip()[level][r];
            EXPECT_EQ(s[0], s[20]) << "level " << level << " reel " << r + 1;
            EXPECT_EQ(s[1], 11);
            for (Symbol x : s)
                if (x != 0) EXPECT_TRUE(used.count(x)) << x;
            if (level < kStakeLevels)
                for (int i = 0; i <= 20; ++i)
                    if (s[i] != 0)
                        EXPECT_EQ(s[i], upperStrip()[level + 1][r][i]) << "level " << level << " entry " << i;
        }
        EXPECT_EQ(std::count(upperStrip()[4][r].begin(), upperStrip()[4][r].end(), 0), 0);
    }
}

struct VisibleCase {
    int p;
    int top, middle, bottom;  // strip entries
};

TEST_F(ReelPositions, LowerReelShowsEntriesWrappingAt25) {
    fillReelTables();
    for (VisibleCase c : {VisibleCase{25, 25, 1, 2}, {24, 24, 25, 1}, {0, 0, 1, 2}, {1, 1, 2, 3}, {23, 23, 24, 25}}) {
        for (int r = 1; r <= kReels; ++r) {
            const LowerStrip& s = lowerStrip()[r - 1];
            EXPECT_EQ(lowerCell(r, c.p, 0), s[c.top]) << "p " << c.p;
            EXPECT_EQ(lowerCell(r, c.p, 1), s[c.middle]) << "p " << c.p;
            EXPECT_EQ(lowerCell(r, c.p, 2), s[c.bottom]) << "p " << c.p;
        }
    }
    for (int r = 1; r <= kReels; ++r)
        for (int row = 0; row < 3; ++row) EXPECT_EQ(lowerCell(r, 0, row), lowerCell(r, 25, row));
}

TEST_F(ReelPositions, UpperReelShowsEntriesWrappingAt20) {
    fillReelTables();
    for (VisibleCase c : {VisibleCase{20, 20, 1, 2}, {19, 19, 20, 1}, {0, 0, 1, 2}}) {
        for (int level = 1; level <= kStakeLevels; ++level) {
            const UpperStrip& s = upperStrip()[level][0];
            EXPECT_EQ(upperCell(1, level, c.p, 0), s[c.top]);
            EXPECT_EQ(upperCell(1, level, c.p, 1), s[c.middle]);
            EXPECT_EQ(upperCell(1, level, c.p, 2), s[c.bottom]);
        }
    }
}

TEST_F(ReelPositions, EmptyUpperCellShowsTheLevel4SymbolInverted) {
    fillReelTables();
    EXPECT_EQ(upperShownCell(1, 1, 1, 0), (ShownCell{11, false}));
    EXPECT_EQ(upperShownCell(1, 1, 1, 1), (ShownCell{2, true}));
    EXPECT_EQ(upperShownCell(1, 1, 1, 2), (ShownCell{9, false}));
    EXPECT_EQ(upperShownCell(1, 4, 1, 1), (ShownCell{2, false}));
}

TEST(ReelStep, DrawsTheNewPositionAndWrapsAfterDrawing) {
    struct Case {
        std::int16_t from;
        int cells;
        int drawn;
        std::int16_t rest;
    };
    for (Case c : {Case{24, 25, 25, 0}, {0, 25, 1, 1}, {23, 25, 24, 24}, {19, 20, 20, 0}, {18, 20, 19, 19}}) {
        std::int16_t pos = c.from;
        int drawn = -1;
        stepReelPosition(pos, c.cells, [&](int p) { drawn = p; });
        EXPECT_EQ(drawn, c.drawn) << "from " << c.from;
        EXPECT_EQ(pos, c.rest) << "from " << c.from;
    }
}

class ReelDrawingTest : public MachineTest {};

TEST_F(ReelDrawingTest, LowerReelDrawsItsThreeCellsAtTheWindow) {
    for (int p : {0, 1, 24, 25}) {
        for (int r = 1; r <= kReels; ++r) {
            drawLowerReel(r, p);
            for (int row = 0; row < 3; ++row)
                EXPECT_EQ(shownColour(kReelColumnX[r - 1], kLowerRowY[row]), lowerCell(r, p, row))
                    << "reel " << r << " p " << p << " row " << row;
        }
    }
}

TEST_F(ReelDrawingTest, UpperReel1AtPosition1Level1ShowsItsMiddleInverted) {
    drawUpperReel(1, 1, 1);
    EXPECT_EQ(shownColour(240, 40), 11);
    EXPECT_EQ(shownColour(240, 73), 15 - 2);
    EXPECT_EQ(shownColour(240, 106), 9);
    drawUpperReel(1, 1, 4);
    EXPECT_EQ(shownColour(240, 73), 2);
}

TEST_F(ReelDrawingTest, StepsMoveOnlyTheGivenReels) {
    auto& pos = machineState().lowerPos;
    pos = {24, 5, 9};
    stepLowerReels({true, false, true});
    EXPECT_EQ(pos, (std::array<std::int16_t, 3>{0, 5, 10}));
    EXPECT_EQ(shownColour(240, 373), lowerCell(1, 25, 1));
    EXPECT_EQ(shownColour(320, 373), lowerCell(3, 10, 1));
    EXPECT_EQ(machine.pixel(292, 385), 0);  // reel 2 never drawn
}

}  // namespace
