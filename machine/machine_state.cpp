#include "machine/machine_state.h"

#include "platform/run_state.h"

namespace zarvoni {

MachineState& machineState() { return runState<MachineState>(); }

}  // namespace zarvoni
