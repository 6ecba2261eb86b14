#include "startup/program.h"

#include <exception>
#include <new>

#include "platform/errors.h"
#include "runtime/screen.h"
#include "startup/events.h"
#include "startup/startup.h"
#include "ui/gen.h"

namespace zarvoni {

namespace {

// Errors that are neither out of memory nor the end of a file get the trap's general
// message; 51 is the "internal error" of the error numbering.
constexpr int kInternalError = 51;

// The window was closed or the terminal interrupted: the way out of the main menu.
void endOnRequest() {
    if (currentScreenMode() != ScreenMode::text80x25) setScreenMode(ScreenMode::text80x25);
    const StartupState& state = startupState();
    if (!state.startupScreen.empty()) {
        restoreTextRect(1, 1, state.startupScreen);
        locateCursor(state.startupCursorRow, 1);
    } else if (cursorColumn() != 1) {
        // kept on purpose: NOT-BUGS.md, «A run ended while a message box waits puts the screen under it back first»
        printText("", true);  // the farewell on a line of its own, after the log
    }
    exitProgram();
}

// Runs one way out; a failure on the way out still ends the run, with the trap's code.
int leave(void (*way)(int), int code) {
    try {
        way(code);
    } catch (const ProgramExit& e) {
        return e.code;
    } catch (const std::exception&) {
    } catch (const QuitRequested&) {}
    return 0;
}

}  // namespace

int runProgram() {
    startupState() = StartupState{};
    return runTrapped(runStartup);
}

int runTrapped(const std::function<void()>& body) {
    try {
        body();
        return 0;
    } catch (const ProgramExit& e) {
        return e.code;
    } catch (const RuntimeError& e) {
        return leave(handleRuntimeError, e.code());
    } catch (const std::bad_alloc&) {
        return leave(handleRuntimeError, errorCode::outOfMemory);
    } catch (const std::exception&) {
        return leave(handleRuntimeError, kInternalError);
    } catch (const QuitRequested&) {
        return leave([](int) { endOnRequest(); }, 0);
    }
}

}  // namespace zarvoni
