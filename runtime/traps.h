// BASIC's event traps: F1 and F2 (ON KEY(n) GOSUB) and the one-second timer (ON TIMER(1)
// GOSUB), switched with KEY(n) ON/OFF/STOP and TIMER ON/OFF/STOP. Handlers run between the
// program's own steps: key polls, waits and serviceTraps().
#pragma once

#include <cstdint>
#include <functional>

namespace zarvoni {

enum class Trap : std::uint8_t { f1 = 0, f2 = 1, timer = 2 };
// off: occurrences are ignored (F1/F2 then reach the keyboard buffer as keys);
// on: occurrences run the handler; held: occurrences are remembered (once) until on again.
enum class TrapState : std::uint8_t { off, on, held };

void onTrap(Trap trap, std::function<void()> handler);
void setTrapState(Trap trap, TrapState state);
TrapState trapState(Trap trap);
// Runs the handlers of what has happened, and brings in the host's input.
void serviceTraps();

// The one-second timer belongs to the game's lamps. The game hands its handler over here
// (any time before it first enables the timer); until then the tick does nothing.
void setSecondTickHandler(std::function<void()> handler);
// What the timer trap runs: the handler handed over, if any.
void runSecondTick();

}  // namespace zarvoni
