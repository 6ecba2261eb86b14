/*
 * Asks for the starting coins in a small text window, then switches to the graphics game screen.
 * Zero loops back to the field, Esc leaves for the menu state, and another number leaves for the
 * idle state with the coins set in the shared machine state.
 */
#include "machine/coin_entry.h"

#include <string>

#include "machine/game_screen.h"
#include "machine/machine_state.h"
#include "runtime/colours.h"
#include "runtime/number_text.h"
#include "runtime/screen.h"
#include "runtime/traps.h"
#include "ui/edit_field.h"
#include "ui/message_box.h"
#include "ui/texts.h"

namespace zarvoni {

GameState enterCoins(TextImage& savedScreen) {
    MachineState& m = machineState();
    // Done before the question, so the reel positions are reset even when Esc follows.
    m.lowerPos = {1, 1, 1};

    TextImage windowBackground;
    openWindow(10, 30, 2, 20, FrameStyle::doubled, windowBackground);
    locateCursor(11, 31);
    printText(text(Text::coinsPrompt), false);
    // The field starts where the prompt ends.
    // kept on purpose: NOT-BUGS.md, «The game speaks English too; Greek stays the default»
    const auto fieldColumn = static_cast<std::int16_t>(31 + text(Text::coinsPrompt).size());

    std::string coins = "40";
    for (;;) {
        std::int16_t result = editAccepted;
        editField(coins, 4, EditFilter::allowedOnly, EditStart::withText, EditEcho::shown, result, "1234567890", 0);
        if (result == editEscaped) {
            restoreTextRect(10, 30, windowBackground);
            return GameState::menu;
        }
        m.coins = textToNumber(coins);
        if (m.coins != 0) break;
        // kept on purpose: NOT-BUGS.md, «`lastAnswer` is shared and never reset»
        m.lastAnswer = showMessageBox(text(Text::zeroCoins), {10, 20, 13, 60}, {text(Text::zeroCoinsOk), "", ""},
                                      {colour::black, colour::lightGrey, colour::white});
        // The message box has its own colours, so the field's colours and cursor position are set
        // again before the next editField.
        setTextColors(colour::white, colour::cyan);
        locateCursor(11, fieldColumn);
    }

    // The window must be gone before the screen is saved, or savedScreen would contain it; the
    // save in turn must come before the mode change, while the text screen still stands.
    restoreTextRect(10, 30, windowBackground);
    saveTextRect({1, 1, 25, 80}, savedScreen);
    setTrapState(Trap::f1, TrapState::off);
    setScreenMode(ScreenMode::graphics640x480);
    drawGameScreen();
    return GameState::idle;
}

}  // namespace zarvoni
