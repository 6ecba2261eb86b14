#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "config/settings.h"
#include "machine/lower_spin.h"
#include "machine/play_game.h"
#include "platform/cp737.h"
#include "runtime/traps.h"
#include "tests/machine/machine_fixture.h"

using namespace zarvoni;
using namespace zarvoni::literals;
using zarvoni::testing::MachineTest;

namespace {

constexpr std::uint8_t kEnter = 13, kEsc = 27, kBackspace = 8;

// playGame as the menu calls it: the text screen shows the menu, the machine as the menu
// leaves it.
class PlayGameTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        paintMenuScreen();
    }
    // Something on every row of the text screen, to see it come back.
    void paintMenuScreen() {
        setScreenMode(ScreenMode::text80x25);
        setTextColors(0, 7);
        for (int row = 1; row <= 25; ++row) {
            locateCursor(row, 1);
            printText(std::string(79, static_cast<char>('A' + row % 26)), false);
        }
        before_.assign(machine.textMemory(), machine.textMemory() + 4000);
    }
    bool textScreenAsBefore() { return std::memcmp(machine.textMemory(), before_.data(), 4000) == 0; }

    void type(std::string_view utf8) { backend.text(std::string(utf8)); }
    void key(std::uint8_t k) { backend.key(k); }
    // Until the program has taken the keys typed so far and waits for the next: a script's
    // keys are typed as soon as the program polls, so a little time must pass first.
    void settle() {
        backend.wait(0.01);
        backend.waitForIdle();
    }
    void thenAtIdle(std::function<void()> check) {
        settle();
        backend.call(std::move(check));
    }
    // Leaves a game from the idle state: Esc and a yes.
    void quit() {
        settle();
        key(kEsc);
        settle();
        type("n");
    }
    // The field's text on row 11 after "Κέρματα:[".
    std::string fieldText() { return hpc.textRow(11).substr(39, 4); }

    std::vector<std::uint8_t> before_;
};

TEST_F(PlayGameTest, EscInTheCoinFieldLeavesWithoutAGame) {
    key(kEsc);
    playGame();
    EXPECT_EQ(currentScreenMode(), ScreenMode::text80x25);
    EXPECT_TRUE(textScreenAsBefore());
}

TEST_F(PlayGameTest, NoCoinsGiveTheMessageAndTheFieldAgainWithTheSameText) {
    struct Case {
        const char* keys;  // typed after the 40 is rubbed out
        const char* fieldAgain;
    };
    for (Case c : {Case{"", "    "}, {"0", "0   "}, {"0000", "0000"}}) {
        SCOPED_TRACE(c.keys);
        key(kBackspace);
        key(kBackspace);
        type(c.keys);
        key(kEnter);
        bool boxShown = false;
        thenAtIdle(
            [&] { boxShown = hpc.textRowUtf8(10).find("Δεν μπορείς να παίξεις με 0 κέρματα") != std::string::npos; });
        key(kEnter);
        std::string again;
        thenAtIdle([&] { again = fieldText(); });
        key(kEsc);
        playGame();
        EXPECT_TRUE(boxShown);
        EXPECT_EQ(again, c.fieldAgain);
        EXPECT_EQ(machineState().lastAnswer, 1);
        EXPECT_EQ(currentScreenMode(), ScreenMode::text80x25);
        EXPECT_TRUE(textScreenAsBefore());
    }
}

TEST_F(PlayGameTest, FourNinesStartAGameAndAFifthDigitIsNotTaken) {
    key(kBackspace);
    key(kBackspace);
    type("99999");
    key(kEnter);
    double coins = 0;
    ScreenMode mode = ScreenMode::text80x25;
    TrapState f1 = TrapState::on;
    bool shown = false;
    thenAtIdle([&] {
        coins = machineState().coins;
        mode = currentScreenMode();
        f1 = trapState(Trap::f1);
        shown = textShows(12, 16, " 9999 ", 7);
    });
    quit();
    setTrapState(Trap::f1, TrapState::on);
    playGame();
    EXPECT_EQ(coins, 9999);
    EXPECT_EQ(mode, ScreenMode::graphics640x480);
    EXPECT_EQ(f1, TrapState::off);
    EXPECT_TRUE(shown);
    EXPECT_EQ(currentScreenMode(), ScreenMode::text80x25);
    EXPECT_TRUE(textScreenAsBefore());
}

TEST_F(PlayGameTest, QuitQuestionEndsOnlyOnAYes) {
    struct Case {
        std::vector<std::uint8_t> answer;  // code page 737 bytes
        bool ends;
    };
    // clang-format off
    const Case cases[] = {
        {{'n'}, true}, {{'N'}, true}, {{0x8C}, true}, {{0xA4}, true},  // N n Ν ν
        {{'o'}, false}, {{'O'}, false}, {{0x8E}, false}, {{kEnter}, false}, {{kEsc}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer[0]));
        machineState().lastAnswer = 0;
        key(kEnter);  // 40 coins
        settle();
        key(kEsc);
        settle();
        for (std::uint8_t b : c.answer) key(b);
        bool stillPlaying = false;
        bool questionGone = false;
        thenAtIdle([&] {
            stillPlaying = currentScreenMode() == ScreenMode::graphics640x480;
            questionGone = stillPlaying && textShows(12, 30, std::string(26, ' '), 7);
        });
        if (!c.ends) quit();
        playGame();
        EXPECT_EQ(stillPlaying, !c.ends);
        if (!c.ends) {
            EXPECT_TRUE(questionGone);
        }
        EXPECT_EQ(machineState().coins, 40);  // no spin was played
        EXPECT_TRUE(textScreenAsBefore());
    }
}

// The first seed, from `from` on, whose next spin from the start of a game loses without a
// cris-cross draw (found by playing that spin).
std::uint32_t seedForLosingSpin(std::uint32_t from);

TEST_F(PlayGameTest, LosingTheLastCoinPlaysEffect2AndTheMessage) {
    std::uint32_t seed = seedForLosingSpin(1);
    paintMenuScreen();
    machineState() = MachineState{};
    seedRandom(seed);
    backend.clearToneLog();
    key(kBackspace);
    key(kBackspace);
    type("1");
    key(kEnter);
    settle();
    key(kEnter);  // the spin
    bool message = false;
    std::size_t tonesAtMessage = 0;
    thenAtIdle([&] {
        message = textShows(13, 30, "   Συγνώμη έχασες....."_cp, 7);
        tonesAtMessage = backend.toneLog().size();
    });
    key('x');
    playGame();
    EXPECT_TRUE(message);
    EXPECT_EQ(machineState().coins, 0);
    // Effect 2, the last sound before the message: C of octave 1 twelve notes from the end.
    std::vector<double> notes;
    for (std::size_t i = 0; i < tonesAtMessage; ++i)
        if (backend.toneLog()[i].frequency_hz > 0) notes.push_back(backend.toneLog()[i].frequency_hz);
    ASSERT_GE(notes.size(), 12u);
    std::vector<double> last(notes.end() - 12, notes.end());
    std::vector<double> effect2;
    for (double f : {131, 262, 131, 147, 131, 208, 208, 175, 196, 175, 208, 175})
        effect2.push_back(Pc::speakerFrequency(f));
    EXPECT_EQ(last, effect2);
    EXPECT_EQ(currentScreenMode(), ScreenMode::text80x25);
    EXPECT_TRUE(textScreenAsBefore());
}

// The first seed, from `from` on, whose next spin from the start of a game wins.
std::uint32_t seedForWinningSpin(std::uint32_t from);

// With one coin a winning spin leaves 0 coins but the game goes on while the win is pending;
// the gamble then stops the light with "." until the win is lost, and the game with it.
TEST_F(PlayGameTest, WithTheLastCoinAWinKeepsTheGameUntilTheGambleLosesIt) {
    std::uint32_t seed = seedForWinningSpin(1);
    paintMenuScreen();
    machineState() = MachineState{};
    settings().gambleLimit = 1000000;  // gambled on and on: no question, no carry-up
    seedRandom(seed);
    key(kBackspace);
    key(kBackspace);
    type("1");
    key(kEnter);
    settle();
    key(kEnter);  // the spin
    bool aliveWithWin = false;
    thenAtIdle([&] {
        const MachineState& m = machineState();
        aliveWithWin = m.coins == 0 && m.win > 0 && currentScreenMode() == ScreenMode::graphics640x480 &&
                       trapState(Trap::timer) == TrapState::on;
    });
    // Each stop doubles or loses; a lost win ends the game at the next idle state.
    bool lostWithNothingLeft = false;
    for (int stop = 0; stop < 60; ++stop) {
        type(".");
        thenAtIdle([&] {
            const MachineState& m = machineState();
            if (textShows(13, 30, "   Συγνώμη έχασες....."_cp, 7))
                lostWithNothingLeft = m.coins == 0 && m.win == 0 && m.upperCredit == 0;
        });
    }
    playGame();
    EXPECT_TRUE(aliveWithWin);
    EXPECT_TRUE(lostWithNothingLeft);
    EXPECT_EQ(currentScreenMode(), ScreenMode::text80x25);
    EXPECT_TRUE(textScreenAsBefore());
}

TEST_F(PlayGameTest, ASecondGameResetsTheLowerReelsAndKeepsTheUpperOnes) {
    key(kEnter);
    settle();
    key(kEnter);                                                 // a spin moves the lower reels
    backend.call([] { machineState().upperPos = {7, 3, 11}; });  // as an upper game would leave them
    quit();
    playGame();
    std::array<std::int16_t, 3> lower{}, upper{};
    key(kEnter);
    thenAtIdle([&] {
        lower = machineState().lowerPos;
        upper = machineState().upperPos;
    });
    quit();
    playGame();
    EXPECT_EQ(lower, (std::array<std::int16_t, 3>{1, 1, 1}));
    EXPECT_EQ(upper, (std::array<std::int16_t, 3>{7, 3, 11}));
}

// Hundreds of spins in one game, every win taken at once (the gamble limit 0 asks straight
// away, and O takes): every coin is accounted for, and the game still ends on Esc and a yes.
TEST_F(PlayGameTest, ALongSessionAccountsForEveryCoin) {
    settings().gambleLimit = 0;
    machineState().soundOn = 0;  // a quiet machine is a quick one
    seedRandom(2024);
    key(kBackspace);
    key(kBackspace);
    type("9999");
    key(kEnter);
    constexpr int kSpins = 300;
    double taken = 0;
    int wins = 0;
    for (int i = 0; i < kSpins; ++i) {
        settle();  // at the idle state, or at the carry-up question after a win
        backend.call([&] {
            if (machineState().win > 0) {
                taken += machineState().win;
                ++wins;
            }
        });
        type("o");  // takes a win; in the idle state at most a hold
        settle();
        key(kEnter);
    }
    settle();
    double coinsAtEnd = -1;
    backend.call([&] {
        if (machineState().win > 0) {
            taken += machineState().win;
            ++wins;
        }
    });
    type("o");
    settle();
    backend.call([&] { coinsAtEnd = machineState().coins; });
    quit();
    playGame();
    EXPECT_GT(wins, 10);
    EXPECT_EQ(coinsAtEnd, 9999 - kSpins + taken);
    EXPECT_EQ(machineState().win, 0);
    EXPECT_EQ(machineState().upperCredit, 0);
    EXPECT_TRUE(textScreenAsBefore());
}

std::uint32_t seedForLosingSpin(std::uint32_t from) {
    for (std::uint32_t seed = from;; ++seed) {
        seedRandom(seed);
        if (randomUniform() * 100 >= 50) continue;  // would be a cris-cross candidate
        // Play the spin on the machine as a game starts, and see.
        machineState() = MachineState{};
        machineState().coins = 2;
        seedRandom(seed);
        ScreenMode mode = currentScreenMode();
        setScreenMode(ScreenMode::graphics640x480);
        GameState next = spinLower();
        setScreenMode(mode);
        if (next == GameState::idle) return seed;
    }
}

std::uint32_t seedForWinningSpin(std::uint32_t from) {
    for (std::uint32_t seed = from;; ++seed) {
        machineState() = MachineState{};
        machineState().coins = 2;
        seedRandom(seed);
        ScreenMode mode = currentScreenMode();
        setScreenMode(ScreenMode::graphics640x480);
        GameState next = spinLower();
        setScreenMode(mode);
        if (next == GameState::winArrival) return seed;
    }
}

}  // namespace
