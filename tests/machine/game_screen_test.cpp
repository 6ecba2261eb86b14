/*
 * Draws the game screen on the simulated machine and reads it back pixel by pixel and text by
 * text. The first tests check the fixed picture: reel windows, frames, gamble panel and captions.
 * The lamp tests then start from that picture and move it with lampStep and onSecondTick, first
 * called directly and later through the bound key and timer events. Position, pair and sound
 * setting are shared through machineState(), so a test that changes them by hand has to redraw to
 * keep the screen in step.
 */
#include <gtest/gtest.h>

#include "machine/game_screen.h"
#include "machine/lamps.h"
#include "machine/machine_events.h"
#include "machine/reels.h"
#include "platform/cp737.h"
#include "runtime/keys.h"
#include "runtime/traps.h"
#include "startup/events.h"
#include "startup/main_menu.h"
#include "tests/machine/machine_fixture.h"
#include "ui/title_bar.h"

using namespace zarvoni;
using namespace zarvoni::literals;
using zarvoni::testing::kLampColour;
using zarvoni::testing::MachineTest;

namespace {

class GameScreenTest : public MachineTest {
protected:
    // The coins are set before drawing because the screen prints them; every test of this fixture
    // starts from the finished picture.
    void SetUp() override {
        MachineTest::SetUp();
        machineState().coins = 40;
        drawGameScreen();
    }
};

TEST_F(GameScreenTest, FirstScreenShowsSymbol3OnTopAnd12_6_2InTheMiddle) {
    // The expected colour is the symbol's own number, so one pixel is enough to tell which symbol
    // a cell shows.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(shownColour(kReelColumnX[r], kLowerRowY[0]), 3) << "reel " << r + 1;
    EXPECT_EQ(shownColour(240, 373), 12);
    EXPECT_EQ(shownColour(280, 373), 6);
    EXPECT_EQ(shownColour(320, 373), 2);
}

TEST_F(GameScreenTest, UpperWindowShowsTheFullStripsAtPosition1) {
    machineState().upperPos = {7, 3, 11};  // not what the first screen shows
    // The second drawing must ignore the changed upperPos: each cell is still compared with the
    // strip at position 1.
    drawGameScreen();
    for (int r = 1; r <= 3; ++r)
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(shownColour(kReelColumnX[r - 1], kUpperRowY[row]), upperCell(r, 4, 1, row));
}

TEST_F(GameScreenTest, ReelFramesAreWhiteLinesRoundTheCells) {
    struct Px {
        int x, y;
    };
    // Both windows have the same frame, 300 pixels apart. The points at x 275 and 316 lie on the
    // lines between the reels, and x 229 and 362 are the first pixels outside.
    for (int top : {30, 330}) {
        // clang-format off
        for (Px p : {Px{230, top}, {361, top + 117}, {230, top + 117}, {300, top}, {230, top + 42}, {361, top + 75},
                     {275, top + 20}, {316, top + 100}})
            EXPECT_EQ(machine.pixel(p.x, p.y), 15) << p.x << "," << p.y;
        // clang-format on
        EXPECT_EQ(machine.pixel(229, top), 0);
        EXPECT_EQ(machine.pixel(362, top + 50), 0);
    }
}

TEST_F(GameScreenTest, GamblePanelIsBlueWithLamp4LitAndTheUpperBoxRed) {
    EXPECT_EQ(machine.pixel(16, 251), 1);
    EXPECT_EQ(machine.pixel(150, 410), 1);
    EXPECT_EQ(machine.pixel(20, 330), 1);  // between the two small boxes
    EXPECT_EQ(machine.pixel(14, 251), 0);  // outside
    EXPECT_EQ(machine.pixel(30, 270), 1);
    EXPECT_EQ(machine.pixel(65, 295), 4);              // upper box
    EXPECT_EQ(machine.pixel(65, 365), 0);              // lower box
    // The colour table starts at slot 13, so slot 14 is entry 1.
    EXPECT_EQ(shownColour(110, 260), kLampColour[1]);  // lamp 4: slot 14
    for (int y : {295, 330, 365}) {
        // Rows 0 and 31 are the first and last of a 32-pixel tile, so the unlit lamps are blanked
        // over their full height.
        for (int dy : {0, 31}) EXPECT_EQ(machine.pixel(110, y + dy), 0) << y;
        EXPECT_EQ(shownColour(110, y), 0) << y;
    }
    // 32 × 32 pixels at 4 bits each take 512 bytes; the other 4 stand in front of them as the
    // picture's header.
    EXPECT_EQ(blankTile().size(), 516u);
    EXPECT_EQ(blankTile(), zarvoni::testing::solidPicture(32, 32, 0));
}

TEST_F(GameScreenTest, TextsStandWhereTheBoxesAre) {
    EXPECT_TRUE(textShows(11, 13, "Κέρματα"_cp, 7));
    EXPECT_TRUE(textShows(12, 16, " 40 ", 7));
    EXPECT_TRUE(textShows(6, 53, "High wins", 7));
    EXPECT_TRUE(textShows(7, 57, " 0     ", 7));
    EXPECT_TRUE(textShows(10, 53, "Wining...", 7));
    EXPECT_TRUE(textShows(9, 57, " 0     ", 7));
    EXPECT_TRUE(textShows(16, 53, "Your win", 7));
    EXPECT_TRUE(textShows(17, 57, " 0     ", 7));
    EXPECT_TRUE(textShows(1, 33, "ZARVONI", 14));
    EXPECT_TRUE(textShows(30, 1, titleBarText(), 15));  // the menu screen's title line
    EXPECT_EQ(currentForeground(), 7);
}

class LampTest : public GameScreenTest {
protected:
    // Lamps are numbered from 1 to 4 and index kLamps directly.
    int lampColour(int lamp) const { return shownColour(kLamps[lamp].x, kLamps[lamp].y); }
    // The lit colour of each lamp's own picture.
    static int litColour(int lamp) { return kLampColour[kLamps[lamp].spriteSlot - 13]; }
    int upperBox() const { return machine.pixel(65, 295); }
    int lowerBox() const { return machine.pixel(65, 365); }
};

TEST_F(LampTest, LightClimbsAndWrapsFrom4To1) {
    struct Case {
        int from, lit, darkened;
    };
    for (Case c : {Case{4, 1, 4}, {1, 2, 1}, {2, 3, 2}, {3, 4, 3}}) {
        machineState().lampPos = static_cast<std::int16_t>(c.from);
        // lampPos was set by hand, so the lamp has to be drawn first; otherwise its later black
        // would not prove that the step darkened it.
        drawLamp();
        backend.clearToneLog();
        lampStep();
        EXPECT_EQ(machineState().lampPos, c.lit);
        EXPECT_EQ(lampColour(c.lit), litColour(c.lit)) << "from " << c.from;
        EXPECT_EQ(lampColour(c.darkened), 0) << "from " << c.from;
        // Exactly one tone per step: the log was cleared just before, so nothing older is counted.
        ASSERT_EQ(backend.toneLog().size(), 1u);
        EXPECT_DOUBLE_EQ(backend.toneLog()[0].frequency_hz, Pc::speakerFrequency(110));
    }
}

TEST_F(LampTest, SecondTickAlternatesTheWinningPairBoxesWithTheirTones) {
    // The drawn screen stands at pair 2, so the first tick goes to pair 1. The box of the winning
    // pair is lit, grey below or red above, and the other one turns black.
    onSecondTick();
    EXPECT_EQ(machineState().winningPair, 1);
    EXPECT_EQ(upperBox(), 0);
    EXPECT_EQ(lowerBox(), 8);
    onSecondTick();
    EXPECT_EQ(machineState().winningPair, 2);
    EXPECT_EQ(upperBox(), 4);
    EXPECT_EQ(lowerBox(), 0);
    const auto& log = backend.toneLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_DOUBLE_EQ(log[0].frequency_hz, Pc::speakerFrequency(400));
    EXPECT_DOUBLE_EQ(log[1].frequency_hz, Pc::speakerFrequency(300));
    // Three clock ticks at 18.2 per second, about 0.165 s.
    EXPECT_NEAR(log[1].length_s, 3 / 18.2, 1e-12);
    EXPECT_EQ(machine.pixel(30, 340), 1);  // the box outlines stay blue
}

TEST_F(LampTest, WithSoundOffByF2LampsAndBoxesStillMoveEverySecond) {
    bindProgramEvents();
    bindMachineEvents();
    auto pressF2 = [&] {
        // F2 has no character, so it arrives as 0 with scan code 0x3C. The handler runs only when
        // pollKey looks at the keyboard, which also needs the events bound above.
        machine.pressKey(0, 0x3C);
        pollKey();
    };
    pressF2();
    ASSERT_EQ(machineState().soundOn, 0);
    lampStep();
    EXPECT_EQ(lampColour(1), litColour(1));
    setTrapState(Trap::timer, TrapState::on);
    std::vector<int> pairs;
    // Half a second beyond the third tick, so exactly three changes fall inside and the end is not
    // close to a fourth.
    double until = machine.now_s() + 3.5;
    while (machine.now_s() < until) {
        int before = machineState().winningPair;
        pollKey();
        if (machineState().winningPair != before) pairs.push_back(machineState().winningPair);
    }
    EXPECT_EQ(pairs, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(lowerBox(), 8);
    EXPECT_TRUE(backend.toneLog().empty());
    // Sound back on: the very next lamp step is heard.
    pressF2();
    lampStep();
    // A single entry also shows that neither press of F2 made a tone of its own.
    ASSERT_EQ(backend.toneLog().size(), 1u);
    EXPECT_DOUBLE_EQ(backend.toneLog()[0].frequency_hz, Pc::speakerFrequency(110));
}

}  // namespace
