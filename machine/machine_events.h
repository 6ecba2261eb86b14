// The game's part of the program's events.
#pragma once

namespace zarvoni {

// Hands onSecondTick (machine/lamps.h) to the program's one-second timer trap
// (runtime/traps.h). The gamble switches the timer on and off with
// setTrapState(Trap::timer, …); playGame calls this before the first game.
void bindMachineEvents();

}  // namespace zarvoni
