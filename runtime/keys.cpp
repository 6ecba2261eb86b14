#include "runtime/keys.h"

#include "platform/pc.h"
#include "platform/run_state.h"
#include "runtime/traps.h"

namespace zarvoni {

namespace {
struct KeysTaken {
    InputContext context = InputContext::none;
    AnswerKeys answers;
};
}  // namespace

// kept on purpose: NOT-BUGS.md, «The program names the screen in front of the player»
void takeKeysOf(InputContext context, AnswerKeys answers) {
    KeysTaken& current = runState<KeysTaken>();
    if (current.context == context && current.answers == answers) return;
    current.context = context;
    current.answers = answers;
    pc().inputContext(context, answers);
}

InputContext inputContext() { return runState<KeysTaken>().context; }

std::string pollKey() {
    Pc& m = pc();
    serviceTraps();
    std::uint8_t ascii = 0, scan = 0;
    if (m.takeKey(ascii, scan)) {
        // Enhanced keyboards give their grey keys as E0h and a scan code; a typed ω is E0h
        // with no scan code and stays a character.
        if (ascii == 0 || (ascii == 0xE0 && scan != 0)) return std::string(1, '\0') + static_cast<char>(scan);
        return std::string(1, static_cast<char>(ascii));
    }
    m.idle(IdleKind::keyPoll);
    return "";
}

}  // namespace zarvoni
