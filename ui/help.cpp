/*
 * Shows the instructions in a message box with a single "Ok" button, ignores the answer and
 * returns the cursor to its place.
 */
#include "ui/help.h"

#include <string_view>

#include "runtime/colours.h"
#include "runtime/screen.h"
#include "ui/message_box.h"
#include "ui/texts.h"

namespace zarvoni {

std::string_view helpText() { return text(Text::help); }

void showHelp() {
    int row = cursorRow(), column = cursorColumn();
    showMessageBox(helpText(), {3, 5, 22, 76}, {"", "", ""}, {colour::lightGrey, colour::red, colour::white});
    locateCursor(row, column);
}

}  // namespace zarvoni
