// The help screen F1 shows: the game's instructions in one message box.
#pragma once

#include <string>

namespace zarvoni {

// The instructions, their lines joined with "|" (code page 737).
const std::string& helpText();
// Shows the box; the screen, the colours and the cursor are as before afterwards.
void showHelp();

}  // namespace zarvoni
