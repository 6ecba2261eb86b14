#include "ui/yes_no.h"

#include <string>

#include "runtime/keys.h"
#include "runtime/screen.h"

namespace zarvoni {

namespace {

// Code page 737: Greek capital Nu 140, small nu 164, capital Omicron 142, small omicron 166.
std::int16_t answerFor(const std::string& key, std::int16_t previous) {
    if (key.size() != 1) return previous;
    switch (static_cast<unsigned char>(key[0])) {
        case 'N': case 'n': case 140: case 164: return yesNo::yes;
        case 'O': case 'o': case 142: case 166: return yesNo::no;
        case keycode::enter: return yesNo::defaultAnswer;
        case keycode::escape: return yesNo::cancel;
        default: return previous;
    }
}

}  // namespace

void askYesNo(std::string_view question, std::int16_t row, std::int16_t col, std::int16_t& answer) {
    locateCursor(row, col);
    printText(question, false);
    std::string key;
    {
        InputContextScope keys(InputContext::yesNo);
        while (key.empty()) key = pollKey();
    }
    answer = answerFor(key, answer);
    locateCursor(row, col);
    printText(std::string(question.size(), ' '), false);
}

}  // namespace zarvoni
