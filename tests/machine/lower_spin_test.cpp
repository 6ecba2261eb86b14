/*
 * Checks a spin of the lower reels and the idle state around it: how far each reel moves, what a
 * spin costs, pays and sounds like, and when holds are offered. A test puts reels, holds and coins
 * in place, calls spinLower, enterIdle or waitIdleKey directly, then compares the returned
 * GameState, the machine state, the pixels and the tone log. The seed searches and the spin draw
 * from the same random generator, so a search is followed by a fresh seedRandom before the spin.
 * Key tests queue their whole script on the backend first, and waitIdleKey then works through it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "config/settings.h"
#include "machine/cris_cross.h"
#include "machine/idle_state.h"
#include "machine/lower_reels.h"
#include "machine/lower_spin.h"
#include "machine/game_screen.h"
#include "machine/game_text.h"
#include "machine/reel_drawing.h"
#include "tests/machine/machine_fixture.h"

using namespace zarvoni;
using zarvoni::testing::MachineTest;
using zarvoni::testing::positionWithMiddle;

namespace {

using Positions = std::array<std::int16_t, 3>;

// The game screen of a game under way, with the reels where a test puts them.
class LowerSpinTest : public MachineTest {
protected:
    void SetUp() override {
        // The base comes first: it fills the reel tables and test sprites and sets the graphics
        // mode that the drawing below relies on.
        MachineTest::SetUp();
        machineState().coins = 10;
        drawGameScreen();
        // Last, so that a test's log holds only what the test itself causes.
        backend.clearToneLog();
    }
    // Sets the positions and draws them too, because a held reel is not moved by the spin and must
    // already show its cells when the window is checked. Reels are numbered from 1, the array from
    // 0.
    void placeReels(const Positions& p) {
        machineState().lowerPos = p;
        for (int r = 1; r <= 3; ++r) drawLowerReel(r, p[static_cast<std::size_t>(r - 1)]);
    }
    // The pitches heard, in order.
    std::vector<double> pitches() const {
        // Entries with frequency 0 carry no pitch and are left out, so only the order of the notes
        // counts, not the gaps between them.
        std::vector<double> out;
        for (const ToneRecord& t : backend.toneLog())
            if (t.frequency_hz > 0) out.push_back(t.frequency_hz);
        return out;
    }
    // Puts nominal pitches through the speaker's own conversion, so that they can be compared with
    // the log by exact equality.
    static std::vector<double> speaker(std::initializer_list<double> hz) {
        std::vector<double> out;
        for (double f : hz) out.push_back(Pc::speakerFrequency(f));
        return out;
    }
    // Every lower cell in the window shows what the reels' positions say.
    void expectWindowShowsPositions() {
        // Works because the test picture of symbol s is a solid square of colour s: the pixel read
        // inside a cell is the symbol number itself.
        for (int r = 1; r <= 3; ++r)
            for (int row = 0; row < 3; ++row)
                EXPECT_EQ(shownColour(kReelColumnX[r - 1], kLowerRowY[row]),
                          lowerCell(r, machineState().lowerPos[static_cast<std::size_t>(r - 1)], row))
                    << "reel " << r << " row " << row;
    }
    // A seed whose first draw rules out a cris-cross spin.
    static std::uint32_t seedWithoutCrisCross(std::uint32_t from) {
        // The search has no upper bound and leaves the generator one draw past the seed it
        // returns, so callers seed again before they spin.
        for (std::uint32_t s = from;; ++s) {
            seedRandom(s);
            if (randomUniform() < 0.5) return s;
        }
    }
    // Three marks stand five columns apart, at 32, 37 and 42: \x19 for a held reel, X for a free
    // one.
    bool holdMarks(std::string_view marks) const { return textShows(kHoldMarkRow, 32, marks, 7); }
};

// The sounds of reels 1, 2 and 3 stopping, and the one heard first in a spin, even when no reel
// moves.
constexpr double kStop1_hz = 73, kStop2_hz = 82, kStop3_hz = 87, kSpin_hz = 65;

TEST_F(LowerSpinTest, EveryHoldCombinationMovesTheOtherReelsByTheirPhases) {
    // One hold pattern. Each entry of phases names the reels that move together in that phase; a
    // reel stops after the last phase that names it, which gives one stop effect per phase, in the
    // order of the reels.
    struct Case {
        bool offered;
        ReelSet held;
        std::vector<ReelSet> phases;
        std::vector<double> stopEffects_hz;
    };
    const ReelSet all{true, true, true};
    // clang-format off
    const Case cases[] = {
        {false, {false, false, false}, {all, {false, true, true}, {false, false, true}}, {kStop1_hz, kStop2_hz, kStop3_hz}},
        {true, {false, false, false}, {all, {false, true, true}, {false, false, true}}, {kStop1_hz, kStop2_hz, kStop3_hz}},
        {true, {false, false, true}, {{true, true, false}, {false, true, false}}, {kStop1_hz, kStop2_hz}},
        {true, {true, false, false}, {{false, true, true}, {false, false, true}}, {kStop2_hz, kStop3_hz}},
        {true, {false, true, false}, {{true, false, true}, {false, false, true}}, {kStop1_hz, kStop3_hz}},
        {true, {false, true, true}, {{true, false, false}}, {kStop1_hz}},
        {true, {true, false, true}, {{false, true, false}}, {kStop2_hz}},
        {true, {true, true, false}, {{false, false, true}}, {kStop3_hz}},
        {true, {true, true, true}, {}, {}},
    };
    // clang-format on
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "offered " << c.offered << " held " << c.held[0] << c.held[1] << c.held[2]);
        // Going on from the last seed gives each case draws of its own.
        seed = seedWithoutCrisCross(seed + 1);
        // Reel 1 starts away from 0 so that its reset can be seen, and 20 is near enough to the
        // end of the 25 positions to wrap.
        const Positions start{5, 12, 20};
        placeReels(start);
        machineState().holdsOffered = c.offered;
        machineState().held = c.held;
        // The spin before took a coin, and holdsOffered and held may have changed too, so each
        // case sets all three again.
        machineState().coins = 10;
        backend.clearToneLog();

        // Where the reels must end: each phase steps its reels by its own count.
        seedRandom(seed);
        randomUniform();  // the cris-cross draw
        Positions expected = start;
        // A spin without holds on offer starts reel 1 from position 0 instead of from where it
        // stood.
        if (!c.offered) expected[0] = 0;
        for (const ReelSet& phase : c.phases) {
            // One draw serves all reels of a phase, so a later reel adds up the draws of several.
            // Without holds, draws of 4, 10 and 3 put reel 1 at 0 + 4 = 4, reel 2 at 12 + 14 = 26,
            // so 1, and reel 3 at 20 + 17 = 37, so 12.
            int n = randomBelow(settings().lowerSpinLimit);
            for (int r = 0; r < 3; ++r)
                if (phase[static_cast<std::size_t>(r)])
                    expected[static_cast<std::size_t>(r)] =
                        static_cast<std::int16_t>((expected[static_cast<std::size_t>(r)] + n) % 25);
        }

        // Rewinds the generator, so that the spin meets the same draws the expectation has just
        // used up.
        seedRandom(seed);
        spinLower();
        EXPECT_EQ(machineState().lowerPos, expected);
        EXPECT_EQ(machineState().coins, 9);
        expectWindowShowsPositions();
        std::vector<double> heard = pitches();
        std::vector<double> want = speaker({kSpin_hz});
        for (double f : c.stopEffects_hz) want.push_back(Pc::speakerFrequency(f));
        // A win adds its own effect after these.
        ASSERT_GE(heard.size(), want.size());
        // Compares only the start of the log; the size check above keeps the end iterator within
        // it.
        EXPECT_EQ(std::vector<double>(heard.begin(), heard.begin() + static_cast<long>(want.size())), want);
    }
}

TEST_F(LowerSpinTest, AllReelsHeldCostsOneCoinAndMovesNothing) {
    std::uint32_t seed = seedWithoutCrisCross(1);
    // The middle row 7 3 3 pays nothing, although 3 3 7 pays in the win test below: the pair has
    // to be on the right reels.
    const Positions start{positionWithMiddle(1, 7), positionWithMiddle(2, 3), positionWithMiddle(3, 3)};
    placeReels(start);
    machineState().holdsOffered = true;
    machineState().held = {true, true, true};
    seedRandom(seed);
    EXPECT_EQ(spinLower(), GameState::idle);
    EXPECT_EQ(machineState().lowerPos, start);
    EXPECT_EQ(machineState().coins, 9);
    EXPECT_TRUE(textShows(12, 16, " 9 ", 7));
    EXPECT_EQ(pitches(), speaker({kSpin_hz}));
    EXPECT_FALSE(machineState().holdsOffered);  // a losing spin flips it
}

TEST_F(LowerSpinTest, ASpinClearsTheHoldMarksAndTheCrisCrossAnnouncement) {
    auto seedWithCrisCross = [](std::uint32_t from) {
        for (std::uint32_t s = from;; ++s) {
            seedRandom(s);
            double r1 = randomUniform();
            // The second number is drawn only if the first one passes, since && stops at the first
            // failure.
            if (crisCrossFirstDrawPasses(r1) && crisCrossSecondDrawPasses(randomUniform())) return s;
        }
    };
    // Holding all reels on a losing row keeps the reels still in both passes, so they differ only
    // in the draws.
    for (bool crisCross : {false, true}) {
        SCOPED_TRACE(crisCross);
        placeReels({positionWithMiddle(1, 1), positionWithMiddle(2, 2), positionWithMiddle(3, 4)});
        machineState().holdsOffered = true;
        machineState().held = {true, true, true};
        // Marks under the reels and over the announcement's place; the cell after each stays.
        printAt(kHoldMarkRow, 32, std::string(14, 'Z') + "#");
        // Both texts end at column 45 (32 + 14 and 33 + 13 are both 46), so each # stands in
        // column 46 and shows a clearing that runs one cell too far.
        printAt(17, 33, std::string(13, 'Z') + "#");
        seedRandom(crisCross ? seedWithCrisCross(1) : seedWithoutCrisCross(1));
        spinLower();
        EXPECT_EQ(machineState().crisCross, crisCross);
        EXPECT_TRUE(textShows(kHoldMarkRow, 32, std::string(14, ' ') + "#", 7));
        EXPECT_TRUE(textShows(17, 33, std::string(13, ' ') + "#", 7));
    }
}

TEST_F(LowerSpinTest, Reel1IsResetAndShownAtPosition0WhenTheSpinHasNoHolds) {
    settings().lowerSpinLimit = 1;  // every phase draws 0 steps
    std::uint32_t seed = seedWithoutCrisCross(1);
    placeReels({9, 9, 9});
    machineState().holdsOffered = false;
    seedRandom(seed);
    spinLower();
    EXPECT_EQ(machineState().lowerPos, (Positions{0, 9, 9}));
    expectWindowShowsPositions();  // reel 1 redrawn after its reset
}

TEST_F(LowerSpinTest, HoldsOfferedFlipsThroughLosingSpins) {
    settings().lowerSpinLimit = 1;  // nothing moves: the shown row decides
    // 1 2 4 in the middle row pays nothing and makes no automatic holds.
    const Positions losing{positionWithMiddle(1, 1), positionWithMiddle(2, 2), positionWithMiddle(3, 4)};
    // after is the value holdsOffered must have once the spin has lost.
    struct Case {
        bool offered;
        ReelSet held;
        bool after;
    };
    // clang-format off
    const Case cases[] = {
        {true, {true, false, false}, false},   // a hold used: the next spin has none
        {true, {false, false, false}, true},   // offered but unused: offered again
    };
    // clang-format on
    for (const Case& c : cases) {
        placeReels(losing);
        machineState().holdsOffered = c.offered;
        machineState().held = c.held;
        seedRandom(seedWithoutCrisCross(3));
        EXPECT_EQ(spinLower(), GameState::idle);
        EXPECT_EQ(machineState().holdsOffered, c.after);
    }
}

TEST_F(LowerSpinTest, AWinClearsHoldsOfferedAndArrivesInTheWinBox) {
    settings().lowerSpinLimit = 1;
    placeReels({positionWithMiddle(1, 3), positionWithMiddle(2, 3), positionWithMiddle(3, 7)});
    machineState().holdsOffered = true;
    machineState().held = {true, true, true};
    // Set to a value other than 0 so that the check below can tell that the spin cleared it.
    machineState().chooserResult = 1;
    seedRandom(seedWithoutCrisCross(1));
    EXPECT_EQ(spinLower(), GameState::winArrival);
    EXPECT_EQ(machineState().win, 20);
    EXPECT_FALSE(machineState().holdsOffered);
    EXPECT_EQ(machineState().chooserResult, 0);
}

TEST_F(LowerSpinTest, IdleMakesTheAutomaticHoldsAndTheKeysChangeThem) {
    struct Case {
        Positions middle;
        ReelSet held;
        std::string_view marks;
    };
    // Two equal symbols in the middle row are held and the odd reel stays free. held is not reset
    // between the cases, so the second also shows that enterIdle drops reel 1's hold from the
    // first.
    const Case cases[] = {
        {{3, 7, 3}, {true, false, true}, "\x19    X    \x19"},
        {{7, 3, 3}, {false, true, true}, "X    \x19    \x19"},
    };
    for (const Case& c : cases) {
        placeReels({positionWithMiddle(1, c.middle[0]), positionWithMiddle(2, c.middle[1]),
                    positionWithMiddle(3, c.middle[2])});
        machineState().holdsOffered = true;
        backend.clearToneLog();
        EXPECT_EQ(enterIdle(), GameState::idleKeys);
        EXPECT_EQ(machineState().held, c.held);
        EXPECT_TRUE(holdMarks(c.marks));
        EXPECT_EQ(pitches(), speaker({73, 98}));  // effect 12: D and G of octave 0
    }
    // Space releases both, I then holds reel 1 alone; Enter spins.
    backend.clearToneLog();
    backend.waitForIdle();  // keys typed before the idle state waits are dropped
    backend.key(' ');
    backend.wait(0.01);
    backend.waitForIdle();
    // Filled in by the queued call while waitIdleKey runs, between the space and the i, so it can
    // be checked only after waitIdleKey has returned. The keys start from the last case above,
    // with reels 2 and 3 held.
    bool released = false;
    backend.call([&] { released = holdMarks("X    X    X") && machineState().held == ReelSet{false, false, false}; });
    backend.key('i');
    backend.wait(0.01);
    backend.waitForIdle();
    backend.key('\r');
    EXPECT_EQ(waitIdleKey(), GameState::spin);
    EXPECT_TRUE(released);
    EXPECT_EQ(machineState().held, (ReelSet{true, false, false}));
    EXPECT_TRUE(holdMarks("\x19    X    X"));
    // Effect 13 (B A G F E D C of octave 0), then effect 10 (D, E).
    EXPECT_EQ(pitches(), speaker({123, 110, 98, 87, 82, 73, 65, 73, 82}));
}

TEST_F(LowerSpinTest, HoldKeysDoNothingWhileHoldsAreNotOffered) {
    machineState().holdsOffered = false;
    EXPECT_EQ(enterIdle(), GameState::idleKeys);
    backend.waitForIdle();
    // Upper and lower case are mixed on purpose of coverage, and each key is given time to be
    // handled before the next is typed.
    for (char k : {'i', 'O', 'p', ' '}) {
        backend.key(static_cast<std::uint8_t>(k));
        backend.wait(0.01);
        backend.waitForIdle();
    }
    // Esc ends the wait; the hold keys before it do not make waitIdleKey return.
    backend.key(27);
    EXPECT_EQ(waitIdleKey(), GameState::quitQuestion);
    EXPECT_EQ(machineState().held, (ReelSet{false, false, false}));
    EXPECT_TRUE(backend.toneLog().empty());
    // In colour 0 a cell matches only if all its pixels are black, so a mark of either kind would
    // fail this.
    EXPECT_TRUE(textShows(kHoldMarkRow, 32, std::string(11, ' '), 0));  // nothing printed
}

TEST_F(LowerSpinTest, NoCoinsOnEnteringIdleLosesTheGame) {
    // With no coins enterIdle answers lost at once and without a sound, even though holds are on
    // offer.
    machineState().coins = 0;
    machineState().holdsOffered = true;
    EXPECT_EQ(enterIdle(), GameState::lost);
    EXPECT_TRUE(backend.toneLog().empty());
}

}  // namespace
