// Which keys the screen in front of the player takes: for a host that offers them as buttons
// (the page's touch controls, the gamepad's mapping). The program names the screen where it
// starts waiting in it; nothing else changes with it.
#pragma once

#include <cstdint>

namespace zarvoni {

enum class InputContext : std::uint8_t {
    none,         // nothing asked for yet (the start-up)
    messageBox,   // Enter, Esc, → between the buttons (and a tap on a button)
    yesNo,        // N, O, Enter, Esc
    menu,         // ↑ ↓ Enter Esc (and a tap on an entry)
    numberField,  // digits, Backspace, Enter, Esc
    lowerGame,    // Enter spins, I O P hold, Space lets go, Esc
    gamble,       // Enter and "." stop the light, I takes, U carries up
    upperGame,    // Space raises the stake, Enter spins, I takes, Esc steps down
};

// A yes/no question's answers as the keys a host's buttons give (Latin, lower case): the
// language's letters.
struct AnswerKeys {
    char yes = 'n', no = 'o';
    bool operator==(const AnswerKeys&) const = default;
};

}  // namespace zarvoni
