/*
 * Centres the program's name and credit in a line of exactly 80 characters.
 */
#include "ui/title_bar.h"

#include "platform/cp737.h"

namespace zarvoni {

using namespace literals;

std::string_view bannerCredit() { return " - ένας κουλοχέρης για όλους, ξαναγραμμένος για σήμερα"_cp; }

std::string titleBarText() {
    std::string text = std::string("Zarvoni V5.0") + std::string(bannerCredit());
    // The text must not exceed 80 characters, as the subtraction is unsigned.
    std::size_t left = (80 - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(80 - left - text.size(), ' ');
}

}  // namespace zarvoni
