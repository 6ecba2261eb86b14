#include "machine/machine_events.h"

#include "machine/lamps.h"
#include "runtime/traps.h"

namespace zarvoni {

void bindMachineEvents() { setSecondTickHandler(onSecondTick); }

}  // namespace zarvoni
