#include "machine/machine_events.h"

#include "machine/lamps.h"
#include "startup/events.h"

namespace zarvoni {

void bindMachineEvents() { setSecondTickHandler(onSecondTick); }

}  // namespace zarvoni
