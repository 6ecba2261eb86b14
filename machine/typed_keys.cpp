#include "machine/typed_keys.h"

#include "runtime/keys.h"
#include "runtime/pc_access.h"
#include "runtime/screen.h"
#include "runtime/traps.h"

namespace zarvoni {

// kept on purpose: NOT-BUGS.md, «The gamble drops keys typed ahead»
void discardTypedKeys() {
    while (!typedKey().empty()) {}
}

std::string typedKey() {
    serviceTraps();  // brings in what the keyboard has, and runs F2 and the timer
    if (keysWaiting() == 0) return {};
    return pollKey();
}

}  // namespace zarvoni
