#include "ui/yes_no.h"

#include <string>

#include "runtime/keys.h"
#include "runtime/screen.h"
#include "ui/texts.h"

namespace zarvoni {

namespace {

// The yes and no keys are the language's (Greek N and O, Latin or Greek; English Y and N).
// kept on purpose: NOT-BUGS.md, «The questions take their language's keys: N is yes in Greek and no in English»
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
        // kept on purpose: NOT-BUGS.md, «The program names the screen in front of the player»
        InputContextScope keys(InputContext::yesNo, answerKeys());
        while (key.empty()) key = pollKey();
    }
    // kept on purpose: NOT-BUGS.md, «`askYesNo` takes exactly one key»
    answer = answerFor(key, answer);
    locateCursor(row, col);
    printText(std::string(question.size(), ' '), false);
}

}  // namespace zarvoni
