// What BASIC gave the program for reaching the PC itself: PEEK and POKE, INP and OUT,
// CALL INTERRUPT, the clock and the keyboard's count. Code above the runtime reaches the PC only
// through these and the screen operations.
#pragma once

#include <cstdint>

namespace zarvoni {

// Where the colour and the monochrome adapters keep their text pages.
inline constexpr std::uint32_t kColourTextBase = 0xB8000;
inline constexpr std::uint32_t kMonoTextBase = 0xB0000;

std::uint8_t peekByte(std::uint32_t linear);
std::uint16_t peekWord(std::uint32_t linear);
void pokeByte(std::uint32_t linear, std::uint8_t value);
std::uint8_t inPort(std::uint16_t port);
void outPort(std::uint16_t port, std::uint8_t value);

// Text memory at a linear address in either text segment, for block moves; after writing
// through it, markScreenChanged().
std::uint8_t* textMemoryAt(std::uint32_t linear);
void markScreenChanged();

// The registers CALL INTERRUPT passes in and takes back.
struct Registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
// Interrupts 10h (video BIOS) and 33h (mouse driver).
void callInterrupt(int number, Registers& registers);

// Monotonic seconds since the machine was switched on.
double clockNow_s();
// The program polls keys until the clock reaches t: a host that sleeps at key polls wakes
// by then, and no sooner for the clock's sake.
void keyPollsUntil(double t_s);
// BASIC's TIMER: seconds since midnight.
double secondsSinceMidnight();
// Waits until the clock reaches t; traps are not serviced.
void waitUntil(double t_s);
// A step that the window shows as a frame of its own.
void frameStep();
// Keys in the BIOS buffer.
int keysWaiting();
// Nothing to do until input arrives: the host may sleep.
void idleForInput();

}  // namespace zarvoni
