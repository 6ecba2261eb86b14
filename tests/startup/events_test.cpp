/*
 * Checks what F1, F2, the one-second timer and a runtime error do to a running program, on an
 * emulated PC. The event tests first queue keys, pauses and callbacks on the backend, then enter a
 * polling loop that plays them back, so the order of the queue is the order of events and a final
 * "q" is needed to end the loop. Callbacks look at the screen in the middle of that loop. The
 * error tests queue nothing: they call the exit path directly, catch the exception that ends the
 * program and read the text screen it left.
 */
#include "runtime/keys.h"
#include "startup/events.h"

#include <gtest/gtest.h>

#include "machine/machine_state.h"
#include "platform/cp737.h"
#include "platform/errors.h"
#include "runtime/traps.h"
#include "startup/startup.h"
#include "tests/support/headless_pc.h"
#include "ui/gen.h"

namespace zarvoni::testing {
namespace {

using namespace literals;

// These are keyboard scan codes. When the trap is off the code shows up as the second byte of the
// key's string: 0x3B is ';'.
constexpr std::uint8_t kF1 = 0x3B, kF2 = 0x3C;

// Gives the row's raw code page bytes without trailing blanks, so expected texts need no padding
// and a blank row compares equal to "".
std::string rowText(int row) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += static_cast<char>(readTextCell(row, c, 0));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Copies the 80 x 25 cells, two bytes each for character and attribute, so a snapshot keeps its
// contents while the screen changes and a comparison covers colours too.
std::vector<std::uint8_t> textMemory() {
    const std::uint8_t* t = pc().textMemory();
    return {t, t + 4000};
}

class ProgramEvents : public PcTest {
protected:
    // Handlers are bound before the test body runs, so a test can still put its own in place of
    // one.
    void SetUp() override { bindProgramEvents(); }
    // A text screen's key loop, left with "q".
    std::vector<std::string> keyLoop() {
        std::vector<std::string> keys;
        for (std::string k; k != "q";) {
            // An empty string means that no key was waiting. The closing "q" is recorded as well,
            // so a test whose other keys were all taken by traps expects exactly {"q"}.
            k = pollKey();
            if (!k.empty()) keys.push_back(k);
        }
        return keys;
    }
    // Queues f to run once the program has dealt with the keys queued before it and is idle again.
    // It runs inside the later keyLoop call, so whatever it captures by reference must live until
    // then.
    void later(std::function<void()> f) {
        backend.wait(0.01);
        backend.waitForIdle();
        backend.call(std::move(f));
    }
    void drawScreen() {
        setTextColors(14, 1);
        for (int row = 1; row <= 25; ++row) {
            locateCursor(row, 1);
            // The letters run from 'b' on row 1 to 'z' on row 25, so a row restored in the wrong
            // place shows. The longest line has 76 characters, which keeps row 25 from wrapping
            // and scrolling the screen.
            printText("row " + std::to_string(row) + std::string(70, static_cast<char>('a' + row)), false);
        }
        locateCursor(20, 7);
    }
};

// Binding alone arms F2 only; F1 and the timer stay silent until something switches them on, which
// is why the tests below do so themselves.
TEST_F(ProgramEvents, StartUpStatesOfTheEvents) {
    EXPECT_EQ(trapState(Trap::f2), TrapState::on);
    EXPECT_EQ(trapState(Trap::f1), TrapState::off);
    EXPECT_EQ(trapState(Trap::timer), TrapState::off);
}

TEST_F(ProgramEvents, F1AtAKeyPollShowsHelpAndGivesTheScreenBack) {
    setTrapState(Trap::f1, TrapState::on);
    drawScreen();
    auto before = textMemory();
    std::string title;
    backend.extendedKey(kF1);
    // The title is read while the box is open and checked after the loop; the next callback then
    // shows that Esc alone brought the screen back, before "q" is read.
    later([&] { title = rowText(3); });
    backend.key(27);
    later([&] { EXPECT_EQ(textMemory(), before); });
    backend.key('q');
    auto keys = keyLoop();
    EXPECT_NE(title.find("Zarvoni V5.0"), std::string::npos);
    EXPECT_EQ(keys, std::vector<std::string>{"q"});  // neither F1 nor Esc reached the loop
    EXPECT_EQ(textMemory(), before);
    EXPECT_EQ(cursorRow(), 20);
    EXPECT_EQ(cursorColumn(), 7);
}

TEST_F(ProgramEvents, F1PressedTwiceWhileHelpIsOpenShowsItOnceMore) {
    int shown = 0;
    // The wrapper counts the showings and still opens the real help box.
    onTrap(Trap::f1, [&] {
        ++shown;
        onHelpKey();
    });
    setTrapState(Trap::f1, TrapState::on);
    drawScreen();
    auto before = textMemory();
    backend.extendedKey(kF1);
    later([] {});
    backend.extendedKey(kF1);
    backend.wait(0.01);
    backend.extendedKey(kF1);
    // Enter closes the first box. The two presses made while it was open count as one, so a second
    // box opens at once: three presses, two showings, and the screen is still covered when the
    // callback looks.
    backend.key(13);
    later([&] {
        EXPECT_EQ(shown, 2);
        EXPECT_NE(textMemory(), before);
    });
    backend.key(27);
    later([&] { EXPECT_EQ(textMemory(), before); });
    backend.key('q');
    keyLoop();
    EXPECT_EQ(shown, 2);
}

TEST_F(ProgramEvents, F1DisabledReachesTheProgramAsAKey) {
    drawScreen();
    auto before = textMemory();
    backend.extendedKey(kF1);
    backend.key('q');
    auto keys = keyLoop();
    // The braces build a two-character string that keeps its leading zero byte; a plain "\0;"
    // literal would be cut to an empty string.
    EXPECT_EQ(keys, (std::vector<std::string>{std::string{'\0', ';'}, "q"}));
    EXPECT_EQ(textMemory(), before);
}

TEST_F(ProgramEvents, F2FlipsTheSoundAndAnEvenNumberLeavesIt) {
    for (int presses : {0, 1, 2, 3, 4}) {
        // The sound is switched on again for every count, so the result depends on this round's
        // presses alone: 3 presses leave 0, 4 leave 1.
        machineState().soundOn = 1;
        for (int k = 0; k < presses; ++k) {
            backend.extendedKey(kF2);
            backend.wait(0.01);
        }
        backend.key('q');
        auto keys = keyLoop();
        EXPECT_EQ(machineState().soundOn, presses % 2 ? 0 : 1) << presses;
        EXPECT_EQ(keys, std::vector<std::string>{"q"});
    }
}

TEST_F(ProgramEvents, TimerRunsTheGamesHandlerWhenEnabled) {
    int ticks = 0;
    setSecondTickHandler([&] { ++ticks; });
    backend.wait(2.5);
    backend.call([&] {
        // The count is checked in the same callback that arms the trap, after 2.5 s with it off,
        // so seconds that passed earlier must not have reached the handler.
        EXPECT_EQ(ticks, 0);
        setTrapState(Trap::timer, TrapState::on);
    });
    backend.wait(2.5);
    backend.key('q');
    keyLoop();
    EXPECT_GE(ticks, 1);
}

class ErrorTrap : public ProgramEvents {
protected:
    // Runs the trap and hands back its exit code.
    int trap(int code) {
        try {
            handleRuntimeError(code);
        } catch (const ProgramExit& e) {
            return e.code;
        }
        // FAIL() returns without a value and can't be used in a function that returns int. The -1
        // makes the caller's comparison with 0 fail too.
        ADD_FAILURE() << "the trap came back";
        return -1;
    }
    // Fills rows 1 and 3, leaves row 2 blank and ends with the cursor on row 4, where the error
    // tests expect the message to begin.
    void printLog() {
        setTextColors(7, 0);
        locateCursor(1, 1);
        printText("Zarvoni V5.0 log line", true);
        printText("", true);
        printText("second log line", true);
    }
};

const std::string kFarewell{"Ευχαριστώ που χρησιμοποιείτε το Zarvoni.Ελπίζω να σας άρεσε."_cp};
const std::string kOther = std::string("Δεν βρήσκω ένα βασηκό αρχείο για το Zarvoni V4.0 ..."_cp) +
                           std::string("Το πρόγραμμα χρειάζετε όλα τα αρχεία ZARVONI.???"_cp);

TEST_F(ErrorTrap, BeforeTheStartupScreenItPrintsAtTheCursor) {
    printLog();
    startupState().programDirectory = "/opt/zarvoni/";
    // Even a runtime error ends the program with exit code 0.
    EXPECT_EQ(trap(errorCode::inputPastEnd), 0);
    EXPECT_EQ(rowText(1), "Zarvoni V5.0 log line");
    EXPECT_EQ(rowText(4), std::string("Είναι χαλασμένο το Configuration αρχείο '"_cp) + "/opt/zarvoni/ZARVONI.CFG'");
    EXPECT_EQ(rowText(5), "Σβήστο για δημιουργία νέου."_cp);
    EXPECT_EQ(rowText(6), kFarewell);
    EXPECT_EQ(rowText(7), "");
    EXPECT_EQ(rowText(8), "");
    // Two blank rows follow the farewell, so the cursor stands three rows below it: 6 + 3 = 9.
    EXPECT_EQ(cursorRow(), 9);
}

TEST_F(ErrorTrap, AfterTheStartupScreenItDrawsTheLogBackFirst) {
    struct Case {
        int code;
        std::string message;
    };
    for (const Case& c :
         {Case{errorCode::outOfMemory, std::string("Δεν υπάρχει αρκετή μνήμη για να τρέξεις το Zarvoni V3.1"_cp)},
          Case{errorCode::fileNotFound, kOther}, Case{errorCode::invalidArgument, kOther}}) {
        SCOPED_TRACE(c.code);
        setScreenMode(ScreenMode::text80x25);
        printLog();
        // The exit path needs both the saved screen and this row, here 4, to redraw the log and go
        // on below it after the graphics screen has replaced it.
        startupState().startupCursorRow = static_cast<std::int16_t>(cursorRow());
        saveTextRect({1, 1, 25, 80}, startupState().startupScreen);
        auto log = textMemory();
        // The error strikes in the middle of the game's graphics screen.
        setScreenMode(ScreenMode::graphics640x480);
        drawLine(0, 0, 100, 100, 14, LineShape::filledBox);
        EXPECT_EQ(trap(c.code), 0);
        EXPECT_EQ(currentScreenMode(), ScreenMode::text80x25);
        EXPECT_EQ(rowText(1), "Zarvoni V5.0 log line");
        EXPECT_EQ(rowText(3), "second log line");
        std::string shown = rowText(4);
        int farewellRow = 5;
        // The longer message has 100 characters: 80 fill row 4 and 20 run on to row 5, which moves
        // the farewell from row 5 to row 6.
        if (c.message.size() > 80) {
            shown = shown + rowText(5);
            farewellRow = 6;
        }
        EXPECT_EQ(shown, c.message);
        EXPECT_EQ(rowText(farewellRow), kFarewell);
        EXPECT_EQ(readTextCell(farewellRow, 1, 1), 0x07);
        EXPECT_EQ(rowText(farewellRow + 1), "");
        EXPECT_EQ(cursorRow(), farewellRow + 3);
        // Drops the saved log, so the next error code is tested against the one its own round
        // saves.
        startupState() = StartupState{};
    }
}

// The yellow on blue set here must not colour the farewell, which is printed at the cursor's row.
TEST_F(ErrorTrap, ExitProgramSaysFarewellInLightGreyAndEndsWithZero) {
    setTextColors(14, 1);
    locateCursor(10, 1);
    try {
        exitProgram();
        FAIL() << "exitProgram came back";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(rowText(10), kFarewell);
    EXPECT_EQ(readTextCell(10, 1, 1), 0x07);
    EXPECT_EQ(cursorRow(), 13);
    EXPECT_EQ(currentForeground(), 7);
    EXPECT_EQ(currentBackground(), 0);
}

}  // namespace
}  // namespace zarvoni::testing
