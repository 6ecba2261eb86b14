// The help screen F1 shows: the game's instructions in one message box.
#pragma once

#include <string_view>

namespace zarvoni {

// The instructions in the run's language, their lines joined with "|" (code page 737).
std::string_view helpText();
// Shows the box; the screen, the colours and the cursor are as before afterwards.
void showHelp();

}  // namespace zarvoni
