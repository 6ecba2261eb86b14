// The keys as the program reads them: pollKey, and the names of the keys it tells apart.
#pragma once

#include <string>

#include "platform/input_context.h"

namespace zarvoni {

// The next waiting key: "" when none, one character, or "\0" + scan code for extended keys.
// Never waits (but lets the host sleep a moment when nothing is waiting, and services the
// traps).
std::string pollKey();

// The screen in front of the player takes these keys from now on (the host may offer them as
// buttons; a yes/no question names its answers' keys); inputContext says which was named last.
void takeKeysOf(InputContext context, AnswerKeys answers = {});
InputContext inputContext();
// A box over the screen (a message, a question, a menu): its keys while it is up, then the
// screen's under it again.
class InputContextScope {
public:
    explicit InputContextScope(InputContext context, AnswerKeys answers = {}) : previous_(inputContext()) {
        takeKeysOf(context, answers);
    }
    ~InputContextScope() { takeKeysOf(previous_); }
    InputContextScope(const InputContextScope&) = delete;
    InputContextScope& operator=(const InputContextScope&) = delete;

private:
    InputContext previous_;
};

// The characters of the keys the program tells apart.
namespace keycode {
inline constexpr char backspace = 8, tab = 9, enter = 13, escape = 27;
}  // namespace keycode

// Extended-key scan codes as the second character of pollKey's two-character result.
namespace scan {
inline constexpr char up = 'H', down = 'P', left = 'K', right = 'M', home = 'G', end = 'O', insert = 'R', del = 'S',
                      f1 = ';', f2 = '<';
}  // namespace scan

// Whether pollKey's result is the one-character key c.
inline bool isKey(const std::string& key, char c) { return key.size() == 1 && key[0] == c; }
// pollKey's result for an extended key.
inline std::string extendedKey(char scanCode) { return std::string{'\0', scanCode}; }

}  // namespace zarvoni
