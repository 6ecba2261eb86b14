/*
 * Moves the cursor to a cell, then prints text or a number there in the current colour.
 */
#include "machine/game_text.h"

#include "runtime/screen.h"

namespace zarvoni {

void printAt(int row, int column, std::string_view text) {
    locateCursor(row, column);
    printText(text, false);
}

void printNumberAt(int row, int column, double value) {
    locateCursor(row, column);
    printNumber(value, false);
}

}  // namespace zarvoni
