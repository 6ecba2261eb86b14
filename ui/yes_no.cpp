#include "ui/yes_no.h"

#include <string>

#include "runtime/keys.h"
#include "runtime/screen.h"
#include "ui/texts.h"

namespace zarvoni {

namespace {

// The yes and no keys are the language's (Greek N and O, Latin or Greek; English Y and N).
std::int16_t answerFor(const std::string& key, std::int16_t previous) {
    if (isYesKey(key)) return yesNo::yes;
    if (isNoKey(key)) return yesNo::no;
    if (isKey(key, keycode::enter)) return yesNo::defaultAnswer;
    if (isKey(key, keycode::escape)) return yesNo::cancel;
    return previous;
}

}  // namespace

void askYesNo(std::string_view question, std::int16_t row, std::int16_t col, std::int16_t& answer) {
    locateCursor(row, col);
    printText(question, false);
    std::string key;
    {
        InputContextScope keys(InputContext::yesNo, answerKeys());
        while (key.empty()) key = pollKey();
    }
    answer = answerFor(key, answer);
    locateCursor(row, col);
    printText(std::string(question.size(), ' '), false);
}

}  // namespace zarvoni
