// Text on the game screen: at a cell of the 80 × 30 grid, in the current text colour.
#pragma once

#include <string_view>

namespace zarvoni {

void printAt(int row, int column, std::string_view text);
// A money box value: sign position, digits, one trailing blank; the rest of the row stays.
void printNumberAt(int row, int column, double value);

// Where the money boxes show their values.
namespace box {
inline constexpr int coinsRow = 12, coinsColumn = 16;
inline constexpr int winRow = 17, winColumn = 57;
inline constexpr int upperCreditRow = 7, upperCreditColumn = 57;
inline constexpr int spinWinRow = 9, spinWinColumn = 57;
}  // namespace box

}  // namespace zarvoni
