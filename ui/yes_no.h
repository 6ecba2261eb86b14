// A one-line question answered by one key.
#pragma once

#include <cstdint>
#include <string_view>

namespace zarvoni {

namespace yesNo {
inline constexpr std::int16_t yes = 1;            // the language's yes keys (Text::yesKeys)
inline constexpr std::int16_t no = 2;             // and no keys (Text::noKeys)
inline constexpr std::int16_t defaultAnswer = 0;  // Enter
inline constexpr std::int16_t cancel = -1;        // Esc
}  // namespace yesNo

// Prints the question at (row, col) in the current colour, waits for one key, sets answer
// (any other key leaves it as it was) and blanks the question again.
void askYesNo(std::string_view question, std::int16_t row, std::int16_t col, std::int16_t& answer);

}  // namespace zarvoni
