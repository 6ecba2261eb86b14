// What the emulated PC needs from the host: time, input, sound and a place to show itself.
// Two implementations: the SDL window (apps/window/window_backend) and the headless one
// (platform/headless_backend) with a virtual clock, used by tests and scripted runs.
#pragma once

#include <cstdint>

#include "platform/input_context.h"

namespace zarvoni {

class Pc;

enum class IdleKind : std::uint8_t {
    keyPoll,   // the program polled an empty keyboard: sleep until input or the next frame
    busyPoll,  // one turn of a busy-wait on a display port (microseconds matter)
    tickPoll,  // one turn of a busy-wait on the BIOS tick count (55 ms a tick)
};

class Backend {
public:
    virtual ~Backend() = default;
    // Called once by the Pc that uses this backend.
    virtual void attach(Pc& pc) = 0;

    // Monotonic seconds since the machine was switched on.
    virtual double now_s() = 0;
    // Seconds since midnight at the moment the machine was switched on.
    virtual double timeOfDayAtStart_s() = 0;
    virtual void idle(IdleKind kind) = 0;
    virtual void waitUntil(double t_s) = 0;
    // A step of the program that the window shows as a frame of its own (70 Hz).
    virtual void frame() = 0;
    // Host input into the PC, and a present of the screen when one is due.
    virtual void pump() = 0;

    // The speaker: tones are played one after another in the order queued.
    // queueTone appends one (frequency 0 = silence) and returns its number; toneDone says
    // whether that tone has finished sounding; tonesPending counts those not finished.
    virtual std::uint64_t queueTone(double frequency_hz, double duration_s) = 0;
    virtual bool toneDone(std::uint64_t tone) = 0;
    virtual int tonesPending() = 0;
    // Waits (sleeping, or jumping in virtual time) until the tone has finished.
    virtual void waitTone(std::uint64_t tone) = 0;

    // The screen now in front of the player takes these keys (a host with buttons shows them);
    // at a yes/no question, answers are its keys.
    virtual void inputContext(InputContext, AnswerKeys /*answers*/) {}
};

}  // namespace zarvoni
