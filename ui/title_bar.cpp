/*
 * Builds the 80-column title row around the credit in the run's language.
 */
#include "ui/title_bar.h"

#include "ui/texts.h"

namespace zarvoni {

std::string_view bannerCredit() { return text(Text::bannerCredit); }

std::string titleBarText() {
    std::string line = std::string("Zarvoni V5.0") + std::string(bannerCredit());
    // A credit over 68 bytes would wrap this unsigned subtraction.
    std::size_t left = (80 - line.size()) / 2;
    return std::string(left, ' ') + line + std::string(80 - left - line.size(), ' ');
}

}  // namespace zarvoni
