// The machine played for a long time by a player who tries everything: holds, gambles with
// "." and Enter, takes, carry-ups, every answer to the continue-up question, stakes, step
// downs, BackSpace in the counts, sound on and off, new games with other limits. After
// every step of the flow the money boxes must have changed exactly as the accounting rules
// say, and the memory in use must not grow over the run.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <random>
#include <string>

#include "config/settings.h"
#include "machine/cris_cross.h"
#include "machine/gamble.h"
#include "machine/game_screen.h"
#include "machine/idle_state.h"
#include "machine/lamps.h"
#include "machine/lower_reels.h"
#include "machine/lower_spin.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/reels.h"
#include "machine/upper_reels.h"
#include "machine/win_transfer.h"
#include "platform/headless_backend.h"
#include "platform/pc.h"
#include "runtime/screen.h"
#include "runtime/traps.h"
#include "tests/machine/machine_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZARVONI_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARVONI_SOAK_ASAN 1
#endif
#endif
#ifdef ZARVONI_SOAK_ASAN
// The sanitizer runtime's count of the bytes malloc has handed out and not had back.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace zarvoni;

namespace {

// How many lower spins: a few seconds of an optimised build, fewer in a debug build or
// under the sanitizers. ZARVONI_SOAK_SPINS changes it for a longer run by hand.
int soakSpins() {
    if (const char* s = std::getenv("ZARVONI_SOAK_SPINS")) return std::max(1, std::atoi(s));
#if defined(NDEBUG) && !defined(ZARVONI_SOAK_ASAN)
    return 20000;
#else
    return 2500;
#endif
}

std::size_t bytesInUse() {
#ifdef ZARVONI_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// The headless machine with a player at the keyboard: whenever the program finds the
// keyboard empty the player may type, and keys can be typed at a set time (BackSpace into a
// count).
class PlayerBackend : public HeadlessBackend {
public:
    explicit PlayerBackend(Options o) : HeadlessBackend(o) {}
    std::function<void()> onEmptyPoll;
    struct TimedKey {
        double at_s;
        std::uint8_t ascii;
    };
    std::deque<TimedKey> timed;

    void idle(IdleKind kind) override {
        if (kind == IdleKind::keyPoll && onEmptyPoll) onEmptyPoll();
        typeDueKeys();
        HeadlessBackend::idle(kind);
    }
    void pump() override {
        typeDueKeys();
        HeadlessBackend::pump();
    }

private:
    void typeDueKeys() {
        while (!timed.empty() && timed.front().at_s <= now_s()) {
            pc().pressKey(timed.front().ascii, 0);
            timed.pop_front();
        }
    }
};

HeadlessBackend::Options soakOptions() {
    HeadlessBackend::Options o;
    o.keepToneLog = false;
    o.idleLimit_s = 1e15;  // the player never leaves
    return o;
}

// What a pay can be: exactly lo, or (with symbol 10's k) lo to hi in steps.
struct PayRange {
    double lo = 0, hi = 0, step = 1;
    bool holds(double amount) const {
        if (amount < lo || amount > hi) return false;
        double d = (amount - lo) / step;
        return d == std::floor(d);
    }
};

std::function<int()> constantK(int k) {
    return [k] { return k; };
}

PayRange lowerSpinPay(const MachineState& m) {
    if (m.crisCross) {
        std::int16_t pd = 0;
        LowerView v = lowerView(m.lowerPos);
        return {crisCrossAmount(v, constantK(1), pd), crisCrossAmount(v, constantK(25), pd), 4};
    }
    MiddleRow row = middleRow();
    if (row[0] != row[1]) return {0, 0, 1};
    const LowerPay& pay = kLowerPayTable[static_cast<std::size_t>(row[0])];
    double base = row[2] == row[0] ? pay.three : pay.pair;
    if (row[0] == kSymbolTimesK) return {base, 25 * base, base};
    return {base, base, 1};
}

// The pay of the view at the level the spin was played at: the chooser may already have
// lowered the stake after it.
PayRange upperSpinPay(const MachineState& m, std::int16_t spinLevel) {
    UpperView v = upperView(m.upperPos, spinLevel);
    return {upperViewAmount(v, constantK(1)), upperViewAmount(v, constantK(25)), 8};
}

class Soak : public ::testing::Test {
protected:
    PlayerBackend backend{soakOptions()};
    Pc machine{backend};
    PcScope scope{machine};
    std::mt19937 player{20261222};

    // Where the flow is, for the player's hands.
    enum class Context { none, idleKeys, gamble, question, upper } context = Context::none;
    int gambleTurn = 0, decidedTurn = -1;
    bool questionAnswered = false;

    // The upper game's bookkeeping: the credit at the last stake choice, and a spin under way.
    double chooserCredit = 0;
    bool spinPending = false;
    double spinCredit = 0;
    std::int16_t spinLevel = 0;

    // Counts of what was tried, so the test can say every kind happened.
    struct Tally {
        long lowerSpins = 0, crisCross = 0, wins = 0, doubled = 0, lost = 0, taken = 0, carried = 0, questions = 0,
             upperSpins = 0, upperWins = 0, stepDowns = 0, upperTakes = 0, cashOuts = 0, tooLittle = 0, backSpaces = 0,
             holds = 0, gamesLost = 0, gamesQuit = 0;
    } tally;

    double chance() { return std::uniform_real_distribution<double>(0, 1)(player); }
    template <class T>
    T pick(std::initializer_list<T> options) {
        return options.begin()[std::uniform_int_distribution<std::size_t>(0, options.size() - 1)(player)];
    }
    void typeNow(std::uint8_t key) { machine.pressKey(key, 0); }
    void typeAt(double at_s, std::uint8_t key) {
        auto& t = backend.timed;
        auto it = t.begin();
        while (it != t.end() && it->at_s <= at_s) ++it;
        t.insert(it, {at_s, key});
    }
    void maybeBackSpaceLater(double chanceOf, double from_s, double to_s) {
        if (chance() >= chanceOf) return;
        ++tally.backSpaces;
        typeAt(machine.now_s() + std::uniform_real_distribution<double>(from_s, to_s)(player), 8);
    }

    void onEmptyPoll() {
        if (machine.keysWaiting() > 0) return;
        MachineState& m = machineState();
        switch (context) {
            case Context::idleKeys: {
                double r = chance();
                if (r < 0.2) {
                    ++tally.holds;
                    typeNow(pick<std::uint8_t>({'i', 'o', 'p', 'I', 'O', 'P', ' '}));
                } else if (r < 0.21) {
                    typeNow('x');
                } else if (r < 0.213) {
                    typeNow(27);  // the player stops
                } else {
                    typeNow('\r');
                }
                break;
            }
            case Context::gamble:
                if (decidedTurn == gambleTurn) break;  // one decision per climb of the light
                decidedTurn = gambleTurn;
                if (chance() < 0.3) {
                    std::uint8_t key = pick<std::uint8_t>({'.', '.', '\r', '\r', 'I', 'i', 'U', 'u', 'x'});
                    double at_s = machine.now_s() + std::uniform_real_distribution<double>(0, 0.12)(player);
                    typeAt(at_s, key);
                    if (key == 'I' || key == 'i' || key == 'U' || key == 'u') maybeBackSpaceLater(0.3, 0.15, 1.5);
                }
                break;
            case Context::question:
                if (questionAnswered) break;
                questionAnswered = true;
                typeNow(pick<std::uint8_t>({'N', 'n', 0x8C, 0xA4, 'O', 'o', 0x8E, 0xA6, '\r', 27, 'x'}));
                maybeBackSpaceLater(0.3, 0.05, 1.5);
                break;
            case Context::upper: {
                checkChooser(m);
                double r = chance();
                if (r < 0.3) {
                    typeNow(' ');
                } else if (r < 0.85) {
                    spinPending = true;
                    spinCredit = m.upperCredit;
                    spinLevel = m.stakeLevel;
                    typeNow('\r');
                    maybeBackSpaceLater(0.15, 0.5, 4);
                } else if (r < 0.93) {
                    typeNow(27);
                } else if (r < 0.98) {
                    typeNow(pick<std::uint8_t>({'I', 'i'}));
                } else {
                    typeNow('x');
                }
                break;
            }
            case Context::none: break;
        }
    }

    // At every wait of the stake chooser: the last spin cost its stake and paid its win.
    void checkChooser(const MachineState& m) {
        if (spinPending) finishSpin(m.upperCredit);
        chooserCredit = m.upperCredit;
        EXPECT_GE(m.upperCredit, 4);
        EXPECT_LE(m.upperCredit, settings().endCoins);
        EXPECT_EQ(m.win, 0);
    }
    void finishSpin(double creditAfter) {
        const MachineState& m = machineState();
        spinPending = false;
        ++tally.upperSpins;
        if (m.spinWin > 0) ++tally.upperWins;
        EXPECT_TRUE(upperSpinPay(m, spinLevel).holds(m.spinWin)) << m.spinWin;
        EXPECT_EQ(creditAfter, spinCredit - 4 * spinLevel + m.spinWin);
    }

    void newGame(bool first) {
        MachineState& m = machineState();
        Settings& s = settings();
        s.gambleLimit = pick<std::int32_t>({100, 100, 20, 500});
        s.endCoins = pick<std::int32_t>({800, 800, 60, 250});
        // Mostly short spins: drawing the reels is what a spin costs here.
        s.lowerSpinLimit = pick<std::int16_t>({20, 20, 20, 70});
        s.upperSpinLimit = pick<std::int16_t>({20, 20, 70});
        double r = chance();
        int most = r < 0.7 ? 15 : r < 0.95 ? 100 : 9999;
        m.coins = std::uniform_int_distribution<int>(1, most)(player);
        m.win = 0;
        m.upperCredit = 0;
        m.lowerPos = {1, 1, 1};
        m.holdsOffered = false;
        m.lampPos = 4;
        m.winningPair = 2;
        if (first) {
            setScreenMode(ScreenMode::graphics640x480);
            drawGameScreen();
        }
    }

    void SetUp() override {
        fillReelTables();
        zarvoni::testing::fillTestSprites();
        seedRandom(777);
        onTrap(Trap::timer, onSecondTick);
        backend.onEmptyPoll = [this] { onEmptyPoll(); };
    }

    // One step of the flow with its accounting check; returns the next state.
    GameState step(GameState state) {
        MachineState& m = machineState();
        const double coins = m.coins, win = m.win, credit = m.upperCredit;
        switch (state) {
            case GameState::idle: {
                EXPECT_EQ(win, 0);
                EXPECT_EQ(credit, 0);
                GameState next = enterIdle();
                EXPECT_EQ(m.coins, coins);
                return next;
            }
            case GameState::idleKeys: {
                context = Context::idleKeys;
                GameState next = waitIdleKey();
                context = Context::none;
                EXPECT_EQ(m.coins, coins);
                return next;
            }
            case GameState::spin: {
                GameState next = spinLower();
                ++tally.lowerSpins;
                if (m.crisCross) ++tally.crisCross;
                EXPECT_EQ(m.coins, coins - 1);
                EXPECT_EQ(m.upperCredit, 0);
                PayRange pay = lowerSpinPay(m);
                if (next == GameState::winArrival) {
                    ++tally.wins;
                    EXPECT_GT(m.win, 0);
                    EXPECT_TRUE(pay.holds(m.win)) << m.win;
                } else {
                    EXPECT_EQ(next, GameState::idle);
                    EXPECT_EQ(m.win, 0);
                    EXPECT_EQ(pay.hi, 0);
                }
                return next;
            }
            case GameState::winArrival: {
                if (m.chooserResult != chooser::stepDown) maybeBackSpaceLater(0.2, 0.05, 2);
                GameState next = handleWin();
                EXPECT_EQ(m.coins, coins);
                EXPECT_EQ(m.win, win);
                EXPECT_EQ(m.upperCredit, 0);
                EXPECT_EQ(next, win == 0 ? GameState::idle : GameState::winDecision);
                return next;
            }
            case GameState::winDecision: {
                bool asks = win > settings().gambleLimit;
                context = asks ? Context::question : Context::gamble;
                ++gambleTurn;
                questionAnswered = false;
                if (asks) ++tally.questions;
                GameState next = winDecision();
                context = Context::none;
                EXPECT_EQ(trapState(Trap::timer) == TrapState::on, next == GameState::winDecision);
                switch (next) {
                    case GameState::winDecision:
                        EXPECT_FALSE(asks);
                        if (m.win != win) {
                            ++tally.doubled;
                            EXPECT_EQ(m.win, 2 * win);
                        }
                        EXPECT_EQ(m.coins, coins);
                        break;
                    case GameState::idle:
                        if (m.coins == coins) {
                            ++tally.lost;
                            EXPECT_FALSE(asks);
                        } else {
                            ++tally.taken;
                            EXPECT_EQ(m.coins, coins + win);
                        }
                        EXPECT_EQ(m.win, 0);
                        break;
                    case GameState::upperGame:
                        ++tally.carried;
                        EXPECT_EQ(m.upperCredit, win);
                        EXPECT_EQ(m.win, 0);
                        EXPECT_EQ(m.coins, coins);
                        break;
                    default: ADD_FAILURE() << "win decision went to " << int(next);
                }
                return next;
            }
            case GameState::upperGame: {
                context = Context::upper;
                spinPending = false;
                chooserCredit = credit;
                GameState next = runUpperReels();
                context = Context::none;
                // What the credit was when the game ended: as at the last stake choice, or
                // after the spin that followed it.
                double final = chooserCredit;
                if (spinPending) {
                    final = spinCredit - 4 * spinLevel + m.spinWin;
                    finishSpin(final);
                }
                EXPECT_EQ(m.upperCredit, 0);
                if (next == GameState::idle) {
                    if (final > settings().endCoins) ++tally.cashOuts;
                    else ++tally.upperTakes;
                    EXPECT_EQ(m.coins, coins + final);
                    EXPECT_EQ(m.win, 0);
                } else {
                    EXPECT_EQ(next, GameState::winArrival);
                    if (m.chooserResult == chooser::stepDown) ++tally.stepDowns;
                    else ++tally.tooLittle;
                    EXPECT_EQ(m.win, final);
                    EXPECT_EQ(m.coins, coins);
                }
                return next;
            }
            default: ADD_FAILURE() << "unexpected state " << int(state); return GameState::menu;
        }
    }
};

TEST_F(Soak, MoneyIsConservedThroughTensOfThousandsOfSpins) {
    const int spins = soakSpins();
    newGame(true);
    GameState state = GameState::idle;
    std::size_t warmBytes = 0;
    bool warmedUp = false;
    while (tally.lowerSpins < spins && !HasFailure()) {
        if (state == GameState::lost || state == GameState::quitQuestion) {
            (state == GameState::lost ? tally.gamesLost : tally.gamesQuit)++;
            newGame(false);
            state = GameState::idle;
        }
        // F2 now and then; the second half is played without sound, where nothing but the
        // silent counting tones reach the speaker.
        if (tally.lowerSpins >= spins / 2) machineState().soundOn = 0;
        else if (chance() < 0.01) machineState().soundOn = static_cast<std::int16_t>(1 - machineState().soundOn);
        state = step(state);
        if (!warmedUp && tally.lowerSpins >= spins / 2) {
            warmedUp = true;
            warmBytes = bytesInUse();
        }
    }
    ASSERT_TRUE(warmedUp);
    std::size_t endBytes = bytesInUse();
    EXPECT_LT(endBytes, warmBytes + 256 * 1024) << "memory in use grew from " << warmBytes << " to " << endBytes;

    const Tally& t = tally;
    std::printf(
        "spins %ld (cris cross %ld, wins %ld); gamble: doubled %ld, lost %ld, taken %ld, carried %ld, "
        "questions %ld; upper: spins %ld, wins %ld, step downs %ld, takes %ld, cash-outs %ld, too little "
        "%ld; holds %ld, BackSpaces %ld, games lost %ld, quit %ld; %.0f h of play\n",
        t.lowerSpins, t.crisCross, t.wins, t.doubled, t.lost, t.taken, t.carried, t.questions, t.upperSpins,
        t.upperWins, t.stepDowns, t.upperTakes, t.cashOuts, t.tooLittle, t.holds, t.backSpaces, t.gamesLost,
        t.gamesQuit, machine.now_s() / 3600);
    for (long n : {t.crisCross, t.wins, t.doubled, t.lost, t.taken, t.carried, t.questions, t.upperSpins, t.upperWins,
                   t.stepDowns, t.upperTakes, t.tooLittle, t.holds, t.backSpaces, t.gamesLost, t.gamesQuit})
        EXPECT_GT(n, 0);
    if (spins >= 10000) {
        EXPECT_GT(t.cashOuts, 0);
    }
}

}  // namespace
