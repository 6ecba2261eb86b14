#include "runtime/traps.h"

#include <array>
#include <cmath>
#include <utility>

#include "platform/pc.h"
#include "platform/run_state.h"

namespace zarvoni {

namespace {

constexpr std::uint8_t kF1Scan = 0x3B, kF2Scan = 0x3C;

struct TrapSlot {
    TrapState state = TrapState::off;
    bool latched = false;
    bool running = false;
    std::function<void()> handler;
};

// The run's traps. While they exist they see every key the keyboard interrupt receives, so
// that F1 and F2 become events when their trap is not off.
struct Traps {
    Traps() : machine(&pc()) {
        machine->keyboard().setInterceptor([this](std::uint8_t ascii, std::uint8_t scan) {
            if (ascii != 0 || (scan != kF1Scan && scan != kF2Scan)) return false;
            TrapSlot& key = slot(scan == kF1Scan ? Trap::f1 : Trap::f2);
            // kept on purpose: NOT-BUGS.md, «F1 and F2 are keys while their trap is off»
            if (key.state == TrapState::off) return false;
            key.latched = true;
            return true;
        });
    }
    ~Traps() { machine->keyboard().setInterceptor({}); }
    Traps(const Traps&) = delete;
    Traps& operator=(const Traps&) = delete;

    TrapSlot& slot(Trap trap) { return slots[static_cast<std::size_t>(trap)]; }
    // A host that sleeps at key polls wakes for the timer.
    void tellTheMachine() { machine->setNextDue(slot(Trap::timer).state == TrapState::on ? nextTimer_s : HUGE_VAL); }

    Pc* machine;
    std::array<TrapSlot, 3> slots{};
    double nextTimer_s = 0;
    // Looked up at every tick, so the game may hand its handler over after the binding.
    std::function<void()> secondTick;
};

Traps& traps() { return runState<Traps>(); }

}  // namespace

void onTrap(Trap trap, std::function<void()> handler) { traps().slot(trap).handler = std::move(handler); }

void setTrapState(Trap trap, TrapState state) {
    Traps& t = traps();
    TrapSlot& slot = t.slot(trap);
    if (trap == Trap::timer && state == TrapState::on && slot.state == TrapState::off)
        t.nextTimer_s = t.machine->now_s() + 1.0;
    if (state == TrapState::off) slot.latched = false;
    slot.state = state;
    t.tellTheMachine();
}

TrapState trapState(Trap trap) { return traps().slot(trap).state; }

void serviceTraps() {
    Traps& t = traps();
    t.machine->pump();
    TrapSlot& timer = t.slot(Trap::timer);
    if (timer.state != TrapState::off) {
        double now = t.machine->now_s();
        if (now >= t.nextTimer_s) {
            timer.latched = true;
            t.nextTimer_s += 1.0;
            if (t.nextTimer_s <= now) t.nextTimer_s = now + 1.0;
            t.tellTheMachine();
        }
    }
    for (bool ran = true; ran;) {
        ran = false;
        for (TrapSlot& slot : t.slots) {
            if (slot.state != TrapState::on || !slot.latched || slot.running || !slot.handler) continue;
            slot.latched = false;
            slot.running = true;
            t.machine->eventHandled();
            struct Done {
                TrapSlot& s;
                ~Done() { s.running = false; }
            } done{slot};
            slot.handler();
            ran = true;
        }
    }
}

void setSecondTickHandler(std::function<void()> handler) { traps().secondTick = std::move(handler); }
void runSecondTick() {
    if (traps().secondTick) traps().secondTick();
}

}  // namespace zarvoni
