// The main menu, the program's hub: a title bar on row 25 and a framed menu of three
// entries that lead to a new game, the settings dialog, or the end of the program.
#pragma once

#include <cstdint>
#include <string>

namespace zarvoni {

enum class MainMenuEntry : std::uint8_t {
    fullDrawing,  // once, at the end of start-up: title bar and window, then the loop
    loop,         // the loop alone, relying on the title bar and the window being shown
};

// Never returns: the program ends from here (throws ProgramExit).
[[noreturn]] void runMainMenu(MainMenuEntry entry);

}  // namespace zarvoni
