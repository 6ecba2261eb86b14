#include "startup/main_menu.h"

#include <cstdint>
#include <string>

#include "config/settings_dialog.h"
#include "machine/machine_state.h"
#include "machine/play_game.h"
#include "machine/random.h"
#include "platform/run_state.h"
#include "runtime/colours.h"
#include "runtime/screen.h"
#include "runtime/traps.h"
#include "startup/events.h"
#include "startup/startup.h"
#include "ui/gen.h"
#include "ui/mouse.h"
#include "ui/texts.h"
#include "ui/title_bar.h"
#include "ui/vertical_menu.h"

namespace zarvoni {

namespace {

// The items in the run's language; every language's are 18 wide, the menu's inside.
std::array<std::string_view, 3> mainMenuItems() {
    return {text(Text::menuNewGame), text(Text::menuSettings), text(Text::menuEnd)};
}

namespace item {
constexpr std::int16_t newGame = 1, settings = 2, end = 3;
}

// What the menu window covers (frame and shadow); it stays on the screen to the end, so
// nothing draws this back.
struct MenuBackground {
    TextImage image;
};
TextImage& menuBackground() { return runState<MenuBackground>().image; }

}  // namespace

void runMainMenu(MainMenuEntry entry) {
    if (entry == MainMenuEntry::fullDrawing) {
        setTextColors(colour::white, colour::cyan);
        locateCursor(25, 1);
        printText(titleBarText(), false);
        setTextColors(colour::black, colour::lightGrey);
        openWindow(10, 29, 4, 19, FrameStyle::single, menuBackground());
    }
    for (;;) {
        std::int16_t choice = item::newGame, escaped = 0;
        machineState().lampPos = 4;
        machineState().winningPair = 2;
        setTrapState(Trap::f1, TrapState::on);
        seedRandomFromTimeOfDay();
        const std::array<std::string_view, 3> items = mainMenuItems();
        runVerticalMenu(choice, static_cast<std::int16_t>(items.size()), 11, 30, items, escaped,
                        {colour::white, colour::green, colour::black, colour::lightGrey});
        mouseHide();
        machineState().holdsOffered = false;

        if (escaped == 1 || choice == item::end) {
            const StartupState& state = startupState();
            restoreTextRect(1, 1, state.startupScreen);
            locateCursor(state.startupCursorRow, 1);
            exitProgram();
        }
        if (choice == item::settings) runSettingsDialog(startupState().programDirectory);
        else playGame();
    }
}

}  // namespace zarvoni
