#include "machine/typed_keys.h"

#include "graphics/screen.h"
#include "platform/pc.h"

namespace zarvoni {

void discardTypedKeys() {
    while (!typedKey().empty()) {
    }
}

std::string typedKey() {
    Pc& m = pc();
    m.serviceEvents();  // brings in what the keyboard has, and runs F2 and the timer
    if (m.keysWaiting() == 0) return {};
    return pollKey();
}

}  // namespace zarvoni
