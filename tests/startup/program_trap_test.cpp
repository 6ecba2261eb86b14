/*
 * Passes throwing bodies to runTrapped and checks the exit code and the screen each ending leaves.
 * Errors print a message and the farewell, a quit request prints the farewell alone, ProgramExit
 * keeps its code and prints nothing, and ScriptExhausted passes through to the caller. When a
 * start-up screen has been saved, text mode and that screen come back before anything is printed;
 * without one, printing goes on from the cursor. Exceptions are thrown by the body itself, by an
 * event handler or by a backend callback during a wait, and all take the same way out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "platform/cp737.h"
#include "platform/errors.h"
#include "platform/headless_backend.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "runtime/traps.h"
#include "startup/events.h"
#include "startup/program.h"
#include "startup/startup.h"
#include "tests/support/headless_pc.h"
#include "ui/gen.h"
#include "ui/message_box.h"

namespace zarvoni::testing {
namespace {

using namespace literals;

// CP737 bytes without trailing blanks, so a printed line that ends in a blank reads back without
// it.
std::string rowOf(int row) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += static_cast<char>(readTextCell(row, c, 0));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

const std::string kFarewell{"Ευχαριστώ που χρησιμοποιείτε το Zarvoni.Ελπίζω να σας άρεσε."_cp};
const std::string kMemory{"Δεν υπάρχει αρκετή μνήμη για να τρέξεις το Zarvoni V3.1"_cp};
// Only the start of the message, as the file's path follows it; the tests compare just this many
// characters.
const std::string kConfiguration{"Είναι χαλασμένο το Configuration αρχείο '"_cp};
const std::string kOther{"Δεν βρήσκω ένα βασηκό αρχείο για το Zarvoni V4.0 ..."_cp};

class Trap : public PcTest {
protected:
    void SetUp() override { startupState().programDirectory = "/games/"; }
    // A log of two lines, saved as the start-up screen with the cursor on row 3.
    void takeStartupScreen() {
        locateCursor(1, 1);
        printText("log one", true);
        printText("log two", true);
        startupState().startupCursorRow = cursorRow();
        saveTextRect({1, 1, 25, 80}, startupState().startupScreen);
    }
};

TEST_F(Trap, EveryKindOfErrorEndsWithItsMessageAndTheFarewell) {
    struct Case {
        const char* name;
        std::function<void()> body;
        // A reference, so that the address comparison further down can tell which of the constants
        // a case uses.
        const std::string& firstLine;
    };
    const Case cases[] = {
        {"end of input", [] { throw RuntimeError(errorCode::inputPastEnd, "input past end"); }, kConfiguration},
        {"out of memory", [] { throw std::bad_alloc(); }, kMemory},
        {"out of memory as a code", [] { throw RuntimeError(errorCode::outOfMemory, "out of memory"); }, kMemory},
        {"file not found", [] { throw RuntimeError(errorCode::fileNotFound, "file not found"); }, kOther},
        {"invalid argument", [] { throw invalidArgument("cursor row 0"); }, kOther},
        {"library error", [] { (void)std::string("abc").at(7); }, kOther},
        {"logic error", [] { throw std::logic_error("broken"); }, kOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setScreenMode(ScreenMode::text80x25);
        // Each round has to work with the screen it saves itself, not with one left by the round
        // before.
        startupState().startupScreen.clear();
        takeStartupScreen();
        setScreenMode(ScreenMode::graphics640x480);
        EXPECT_EQ(runTrapped(c.body), 0);
        EXPECT_EQ(currentScreenMode(), ScreenMode::text80x25);
        EXPECT_EQ(rowOf(1), "log one");
        EXPECT_EQ(rowOf(3).substr(0, c.firstLine.size()), c.firstLine);
        // The memory message fits on row 3, which puts the farewell on row 4. The other messages
        // take rows 3 and 4, so it moves to row 5.
        bool twoRows = &c.firstLine != &kMemory;
        EXPECT_EQ(rowOf(twoRows ? 5 : 4), kFarewell);
    }
}

TEST_F(Trap, AnErrorInsideAnEventHandlerIsTrappedToo) {
    bindProgramEvents();
    // Qualified because the fixture class Trap hides the enum of the same name in this namespace.
    onTrap(zarvoni::Trap::f2, [] { throw RuntimeError(errorCode::fileNotFound, "lost"); });
    backend.extendedKey(0x3C);
    int code = runTrapped([] {
        // Has no exit of its own; the handler's exception, raised during a poll, is what ends it.
        // With no saved screen the message takes rows 1 and 2 and the farewell row 3.
        for (;;) pollKey();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(rowOf(1).substr(0, kOther.size()), kOther);
    EXPECT_EQ(rowOf(3), kFarewell);
}

TEST_F(Trap, QuitRequestEndsThroughTheNormalExit) {
    takeStartupScreen();
    setScreenMode(ScreenMode::graphics640x480);
    EXPECT_EQ(runTrapped([] { throw QuitRequested{}; }), 0);
    EXPECT_EQ(currentScreenMode(), ScreenMode::text80x25);
    EXPECT_EQ(rowOf(1), "log one");
    EXPECT_EQ(rowOf(2), "log two");
    // Directly below the two log lines, with no error message in between.
    EXPECT_EQ(rowOf(3), kFarewell);
    EXPECT_EQ(rowOf(4), "");
}

TEST_F(Trap, QuitRequestBeforeTheStartupScreenSaysFarewellAtTheCursor) {
    locateCursor(7, 1);
    EXPECT_EQ(runTrapped([] { throw QuitRequested{}; }), 0);
    EXPECT_EQ(rowOf(7), kFarewell);
}

// Ended while a message box waits (as the creation prompt of a start-up does, before the
// start-up screen is kept): the screen under the box comes back, and the farewell follows
// the log on a line of its own.
TEST_F(Trap, EndDuringAMessageBoxPutsTheScreenUnderItBackFirst) {
    struct Way {
        const char* name;
        std::function<void()> end;
        const std::string& firstLine;
        bool ownLine;  // the trap's message goes on at the cursor, as it always did
    } ways[] = {
        {"window closed", [] { throw QuitRequested{}; }, kFarewell, true},
        {"an error", [] { throw RuntimeError(errorCode::fileNotFound, "gone"); }, kOther, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        setScreenMode(ScreenMode::text80x25);
        locateCursor(1, 1);
        printText("log one", true);
        // No line end, so the cursor stays on row 2 after 12 characters, in the middle of the log
        // line.
        printText("log two ... ", false);
        // Holds way.end back until the message box is waiting for a key, so the exception strikes
        // with the box on the screen.
        backend.waitForIdle();
        backend.call(way.end);
        EXPECT_EQ(runTrapped([] { showMessageBox("one|two", {10, 10, 14, 70}, {"Yes", "No", ""}, {0, 7, 15}); }), 0);
        EXPECT_EQ(rowOf(1), "log one");
        if (way.ownLine) {
            EXPECT_EQ(rowOf(2), "log two ...");
            EXPECT_EQ(rowOf(3).substr(0, way.firstLine.size()), way.firstLine);
        } else {
            // The message starts right behind the 12 log characters. It runs on past the row's
            // end, so 30 characters are compared: those 12 and the first 18 of the message.
            EXPECT_EQ(rowOf(2).substr(0, 30), ("log two ... " + way.firstLine).substr(0, 30));
        }
        // The box covers rows 10 to 14; the rows just around it are checked too, so no edge or
        // shadow may stay behind.
        for (int row = 9; row <= 16; ++row) EXPECT_EQ(rowOf(row), "") << row;
    }
}

TEST_F(Trap, ProgramExitKeepsItsCodeAndPrintsNothing) {
    for (int code : {0, 2, 3}) {
        setScreenMode(ScreenMode::text80x25);
        EXPECT_EQ(runTrapped([code] { throw ProgramExit{code}; }), code);
        EXPECT_EQ(rowOf(1), "");
    }
}

// Were this trapped like an error, a script that is too short would end with code 0 and could pass
// for a normal exit. It has to reach the test instead.
TEST_F(Trap, AScriptThatRanOutIsNotTheProgramsError) {
    EXPECT_THROW(runTrapped([] { throw ScriptExhausted{1.0}; }), ScriptExhausted);
}

}  // namespace
}  // namespace zarvoni::testing
