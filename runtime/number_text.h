// The program's rule for reading a text as a number, the counterpart of numberText: the
// configuration file, the input field and the coin entry use it. Blanks, tabs and line feeds
// are skipped wherever they stand; an optional sign, digits and an optional decimal fraction
// follow; the first other character ends the number; a text without a number reads as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarvoni {

double textToNumber(std::string_view text);

// To the nearest integer, exact halves to the even neighbour (2.5 → 2, 3.5 → 4, -2.5 → -2).
double roundHalfEven(double value);

// The text's number rounded and stored in a field of that width; nothing when it does not
// fit (the caller decides what a value out of range means).
std::optional<std::int32_t> textToInt32(std::string_view text);
std::optional<std::int16_t> textToInt16(std::string_view text);

}  // namespace zarvoni
