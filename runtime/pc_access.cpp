/*
 * Thin wrappers that pass each request to the one machine pc() returns, so callers need not know
 * its class. Only textMemoryAt and callInterrupt do work of their own: address arithmetic, and
 * copying registers in and out.
 */
#include "runtime/pc_access.h"

#include "platform/errors.h"
#include "platform/pc.h"

namespace zarvoni {

std::uint8_t peekByte(std::uint32_t linear) { return pc().peek(linear); }
std::uint16_t peekWord(std::uint32_t linear) { return pc().peekWord(linear); }
void pokeByte(std::uint32_t linear, std::uint8_t value) { pc().poke(linear, value); }
std::uint8_t inPort(std::uint16_t port) { return pc().inPort(port); }
void outPort(std::uint16_t port, std::uint8_t value) { pc().outPort(port, value); }

std::uint8_t* textMemoryAt(std::uint32_t linear) {
    // Both text segments lie in the machine's one megabyte; textMemory() is the one the
    // adapter shows, and the other one is reached from it.
    Pc& m = pc();
    // Taking off the shown segment's base makes the pointer relative to address 0. With a colour
    // adapter 0xB8000 gives textMemory() itself, and 0xB0000 gives the byte 0x8000 before it.
    std::uint32_t shown = isMonochrome(m.adapter()) ? kMonoTextBase : kColourTextBase;
    return m.textMemory() - shown + linear;
}

void markScreenChanged() { pc().markVideoChanged(); }

// Only AX to DX go in and come back. Another interrupt number throws before registers is changed.
void callInterrupt(int number, Registers& registers) {
    Regs r;
    r.ax = registers.ax;
    r.bx = registers.bx;
    r.cx = registers.cx;
    r.dx = registers.dx;
    switch (number) {
        case 0x10: pc().int10(r); break;
        case 0x33: pc().int33(r); break;
        default: throw invalidArgument("interrupt");
    }
    registers.ax = r.ax;
    registers.bx = r.bx;
    registers.cx = r.cx;
    registers.dx = r.dx;
}

double clockNow_s() { return pc().readClock_s(); }
void keyPollsUntil(double t_s) { pc().setClockDue(t_s); }
double secondsSinceMidnight() { return pc().secondsSinceMidnight(); }
void waitUntil(double t_s) { pc().waitUntil(t_s); }
void frameStep() { pc().frame(); }
int keysWaiting() { return pc().keysWaiting(); }
void idleForInput() { pc().idle(IdleKind::keyPoll); }

}  // namespace zarvoni
