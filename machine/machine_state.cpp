#include "machine/machine_state.h"

namespace zarvoni {

namespace {
MachineState state;
}

MachineState& machineState() { return state; }
void resetMachineState() { state = MachineState{}; }

}  // namespace zarvoni
