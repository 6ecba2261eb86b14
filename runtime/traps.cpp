#include "runtime/traps.h"

#include <utility>

#include "platform/pc.h"
#include "platform/run_state.h"

namespace zarvoni {

namespace {

static_assert(static_cast<int>(Trap::timer) == static_cast<int>(Event::timer));
static_assert(static_cast<int>(TrapState::held) == static_cast<int>(EventState::held));

Event event(Trap trap) { return static_cast<Event>(trap); }

struct SecondTick {
    std::function<void()> handler;
};
std::function<void()>& secondTickHandler() { return runState<SecondTick>().handler; }

}  // namespace

void onTrap(Trap trap, std::function<void()> handler) { pc().bindEvent(event(trap), std::move(handler)); }
void setTrapState(Trap trap, TrapState state) { pc().setEventState(event(trap), static_cast<EventState>(state)); }
TrapState trapState(Trap trap) { return static_cast<TrapState>(pc().eventState(event(trap))); }
void serviceTraps() { pc().serviceEvents(); }

void setSecondTickHandler(std::function<void()> handler) { secondTickHandler() = std::move(handler); }
void runSecondTick() {
    if (secondTickHandler()) secondTickHandler()();
}

}  // namespace zarvoni
