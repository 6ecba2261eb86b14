/*
 * Loops on the coin field until Esc or a number other than 0, then hands over from the text screen
 * to the graphics screen. The number goes into the shared machine state, which drawGameScreen
 * reads, so it is stored before that call.
 */
#include "machine/coin_entry.h"

#include <string>

#include "machine/game_screen.h"
#include "machine/machine_state.h"
#include "platform/cp737.h"
#include "runtime/colours.h"
#include "runtime/number_text.h"
#include "runtime/screen.h"
#include "runtime/traps.h"
#include "ui/edit_field.h"
#include "ui/message_box.h"

namespace zarvoni {

using namespace literals;

GameState enterCoins(TextImage& savedScreen) {
    MachineState& m = machineState();
    // Matches the 1 that drawGameScreen passes for each lower reel.
    m.lowerPos = {1, 1, 1};

    TextImage windowBackground;
    openWindow(10, 30, 2, 20, FrameStyle::doubled, windowBackground);
    locateCursor(11, 31);
    printText("Κέρματα:"_cp, false);

    std::string text = "40";
    for (;;) {
        std::int16_t result = editAccepted;
        editField(text, 4, EditFilter::allowedOnly, EditStart::withText, EditEcho::shown, result, "1234567890", 0);
        if (result == editEscaped) {
            restoreTextRect(10, 30, windowBackground);
            return GameState::menu;
        }
        m.coins = textToNumber(text);
        if (m.coins != 0) break;
        m.lastAnswer = showMessageBox("Δεν μπορείς να παίξεις με 0 κέρματα"_cp, {10, 20, 13, 60}, {"Εντάξη"_cp, "", ""},
                                      {colour::black, colour::lightGrey, colour::white});
        setTextColors(colour::white, colour::cyan);
        locateCursor(11, 39);
    }

    // The window goes first, so the saved copy shows the screen beneath it; the copy must be taken
    // before the mode switch replaces the text screen.
    restoreTextRect(10, 30, windowBackground);
    saveTextRect({1, 1, 25, 80}, savedScreen);
    setTrapState(Trap::f1, TrapState::off);
    setScreenMode(ScreenMode::graphics640x480);
    drawGameScreen();
    return GameState::idle;
}

}  // namespace zarvoni
