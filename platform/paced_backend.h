// The pace of a backend on a real clock that shows frames (the window, the browser page): a
// poll of an empty keyboard sleeps until input comes, the picture next changes (nextWake_s)
// or the program's timer is due; a loop of tick reads sleeps until the next tick; each step
// of an animation is a frame of its own on the VGA's 70 Hz grid, a late one followed at once
// so the program is never slowed; the picture is shown whenever a frame is due. A busy-wait
// on the status port sees every retrace though a present takes the clock on meanwhile. A
// backend supplies its input, its way of sleeping and of showing.
#pragma once

#include <cstdint>

#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/shown_picture.h"

namespace zarvoni {

class PacedBackend : public Backend {
public:
    static constexpr double kFrameHz = ShownPicture::kFrameHz;

    void attach(Pc& pc) override {
        pc_ = &pc;
        // A present takes the real clock on with it; the busy-waits must not lose that time.
        pc.countEveryRetrace(true);
    }
    void idle(IdleKind kind) override;
    void waitUntil(double t_s) override { sleepUntil(t_s); }
    void frame() override;
    void pump() override;

protected:
    enum class Sleep : std::uint8_t {
        keyWait,  // the program waits for a key: up to the next thing due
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
    // When the backend next has something to show by itself (a picture not shown yet, a
    // blink's turn); by default every frame.
    virtual double nextWake_s() { return nextPresent_s_; }
    // The longest sleep of a key wait with nothing due: an interrupt from the terminal is seen
    // by then, and the browser is spared a timer's wake-up every frame (input wakes it at once).
    static constexpr double kLongestKeyWait_s = 0.5;

    void presentIfDue();
    // Sleeps until t, taking input and showing the frames that come due meanwhile.
    void sleepUntil(double t_s);
    static double nextFrameBoundary_s(double t_s);
    double nextPresentBoundary_s(double t_s) const;

    Pc* pc_ = nullptr;
    double nextPresent_s_ = 0;
    // The display's own refresh, when frames are shown in step with it (vsync): the program's
    // steps keep their 70 Hz and a frame goes out at the display's next turn.
    double presentPeriod_s_ = 1.0 / kFrameHz;
    bool vsync_ = false;

private:
    double lastTickPoll_s_ = -1, lastBusyPoll_s_ = -1, lastKeyPoll_s_ = -1;
    double lastFrame_s_ = -1;
    double frameBoundary_s_ = -1;  // the program's last 70 Hz step
};

}  // namespace zarvoni
