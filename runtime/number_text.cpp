#include "runtime/number_text.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace zarvoni {

namespace {

bool skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

template <typename T>
std::optional<T> stored(std::string_view text) {
    double v = roundHalfEven(textToNumber(text));
    if (!(v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(v);
}

}  // namespace

double textToNumber(std::string_view text) {
    // Gather the number's characters without the blanks, then let strtod do the decimal
    // conversion, so that a fraction such as .5 is exact and halves round as they should.
    std::string number;
    bool signSeen = false, pointSeen = false, digitSeen = false;
    for (char c : text) {
        if (skipped(c)) continue;
        if ((c == '-' || c == '+') && !signSeen && !pointSeen && !digitSeen) {
            signSeen = true;
            number += c;
        } else if (c == '.' && !pointSeen) {
            pointSeen = true;
            number += c;
        } else if (digit(c)) {
            digitSeen = true;
            number += c;
        } else {
            break;
        }
    }
    if (!digitSeen) return 0;
    double v = std::strtod(number.c_str(), nullptr);
    return v == 0 ? 0.0 : v;  // no negative zero from "-0"
}

double roundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    double down = std::floor(value);
    double fraction = value - down;
    if (fraction < 0.5) return down;
    if (fraction > 0.5) return down + 1;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

std::optional<std::int32_t> textToInt32(std::string_view text) { return stored<std::int32_t>(text); }
std::optional<std::int16_t> textToInt16(std::string_view text) { return stored<std::int16_t>(text); }

}  // namespace zarvoni
