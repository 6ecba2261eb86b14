// The pace of a backend on a real clock that shows frames (the browser page): a
// poll of an empty keyboard sleeps until input comes or the next frame is due, a loop of
// tick reads a millisecond a turn, each step of an animation is a frame of its own at the
// VGA's 70 Hz, and the picture is shown whenever a frame is due. A backend supplies its
// input, its way of sleeping and of showing.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/shown_picture.h"

namespace zarvoni {

class PacedBackend : public Backend {
public:
    static constexpr double kFrameHz = ShownPicture::kFrameHz;

    void attach(Pc& pc) override { pc_ = &pc; }
    void idle(IdleKind kind) override;
    void waitUntil(double t_s) override { sleepUntil(t_s); }
    void frame() override;
    void pump() override;

protected:
    enum class Sleep : std::uint8_t {
        keyWait,  // the program waits for a key: up to the next frame
        timed,    // a wait for a time: it should end on time
    };
    // Hands the input that came meanwhile to the PC.
    virtual void takeInput() = 0;
    // Sleeps for up to seconds, or until input comes.
    virtual void sleepFor(double seconds, Sleep kind) = 0;
    // Shows the picture when it changed.
    virtual void showFrame() = 0;
    // Where the program polls (keys, ticks, display ports, pumps): the host may end the run.
    virtual void checkQuit() {}
    // A frame was shown in a busy-wait: what the host needs to show it (a turn of the
    // browser's event loop).
    virtual void afterBusyFrame() {}

    void presentIfDue();
    // Sleeps until t, taking input and showing the frames that come due meanwhile.
    void sleepUntil(double t_s);
    static double nextFrameBoundary_s(double t_s);

    Pc* pc_ = nullptr;
    double nextPresent_s_ = 0;

private:
    double lastTickPoll_s_ = -1;
    double lastFrame_s_ = -1;
};

}  // namespace zarvoni
