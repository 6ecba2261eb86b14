// The pace of a backend on a real clock that shows frames (the window, the browser page).
//
// The program runs on the emulated clock (emulated_clock.h) by the window's rule, exactly as
// a headless replay of it does; the host only keeps it in step with its own clock, sleeping
// while the program runs ahead: an empty key poll sleeps until input comes, the picture next
// changes or the program next has something to do; a wait sleeps to its end; each step of an
// animation is a frame of its own on the VGA's 70 Hz grid, shown when the host reaches it, a
// late one followed at once so the program is never slowed. The host's input is handed to
// the program only where it polls (at a boundary of the PC), so the point at which the
// program took it is what a recording notes, and a key wait ended early by input ends on a
// whole millisecond, a time that a recording writes exactly.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/backend.h"
#include "platform/emulated_clock.h"
#include "platform/pc.h"
#include "platform/shown_picture.h"
#include "platform/tone_schedule.h"

namespace zarvoni {

class PacedBackend : public Backend {
public:
    static constexpr double kFrameHz = EmulatedClock::kFrameHz;

    void attach(Pc& pc) override {
        pc_ = &pc;
        offset_s_ = hostNow_s() - clock_.now_s();
    }
    double now_s() final { return clock_.now_s(); }
    void idle(IdleKind kind) override;
    void waitUntil(double t_s) override;
    void frame() override;
    void pump() override;
    // The speaker's tones keep time on the clock schedule, exactly as the headless backend's
    // do; the host only sounds them (soundTone).
    std::uint64_t queueTone(double frequency_hz, double duration_s) override;
    bool toneDone(std::uint64_t tone) override { return tones_.done(tone, now_s()); }
    int tonesPending() override { return tones_.pending(now_s()); }
    void waitTone(std::uint64_t tone) override;

    // The rule the program's polls follow: the window's own, or that of a replayed recording
    // made elsewhere.
    void setQuanta(EmulatedClock::Quanta quanta) { clock_.setQuanta(quanta); }
    const EmulatedClock::Quanta& quanta() const { return clock_.quanta(); }
    static constexpr EmulatedClock::Quanta kWindowRule{0.001, 0.000001, 0.00005, EmulatedClock::KeyPollRule::window};

    // Told of every frame shown: the host clock's time and the program's (a bench's measure of
    // how the host keeps the program's pace).
    using FrameWatch = std::function<void(double host_s, double program_s)>;
    void watchFrames(FrameWatch watch) { watch_ = std::move(watch); }

    // Input from the host, kept until the program next polls.
    struct HostInput {
        enum class Kind : std::uint8_t { key, text, pointer, buttons } kind = Kind::key;
        std::uint8_t ascii = 0, scan = 0;
        char32_t unicode = 0;
        double x = 0, y = 0;  // pointer: fractions of the picture
        int buttons = 0;      // all the buttons held
    };

protected:
    enum class Sleep : std::uint8_t {
        keyWait,  // the program waits for a key: input ends the sleep
        timed,    // a wait for a time: it should end on time
    };
    // The host's monotonic clock, in seconds.
    virtual double hostNow_s() = 0;
    // Handles the host's events that came meanwhile (input goes to queueInput).
    virtual void takeInput() = 0;
    // Sleeps for up to seconds, or until an event comes.
    virtual void sleepFor(double seconds, Sleep kind) = 0;
    // Shows the picture when it changed.
    virtual void showFrame() = 0;
    // Where the program polls: the host may end the run (the window closed).
    virtual bool quitWanted() { return false; }
    // A frame was shown in a busy-wait: what the host needs to show it (a turn of the
    // browser's event loop).
    virtual void afterBusyFrame() {}
    // Sounds a tone queued by the program, after the ones before it.
    virtual void soundTone(double /*frequency_hz*/, double /*duration_s*/) {}
    // How long before a tone's end the host goes on from a wait for it, so the next tone is
    // queued before the sound runs dry (about a buffer of the sound output).
    virtual double soundLead_s() { return 0; }
    // An input handed to the program.
    virtual void delivered(const HostInput&) {}
    // The display's time moved against the host's (the host fell far behind): offset_s is
    // the host's clock minus the display's now.
    virtual void timelineMoved(double /*offset_s*/) {}
    // When the backend next has something to show by itself (a picture not shown yet, a
    // blink's turn), on the display's time; by default every frame.
    virtual double nextWake_s() { return nextPresent_s_; }

    void queueInput(const HostInput& input) { input_.push_back(input); }
    // The host's time on the program's timeline: the moment the display shows.
    double displayNow_s() { return hostNow_s() - offset_s_; }
    void presentIfDue();
    // Sleeps until the display reaches t, taking events and showing the frames that come due
    // meanwhile. A key wait ends early when input comes: then true.
    bool sleepUntil(double t_s, Sleep kind = Sleep::timed);
    double nextPresentBoundary_s(double t_s) const;

    Pc* pc_ = nullptr;
    EmulatedClock clock_{kWindowRule};
    double nextPresent_s_ = 0;  // on the display's time
    // The display's own refresh, when frames are shown in step with it (vsync): the program's
    // steps keep their 70 Hz and a frame goes out at the display's next turn.
    double presentPeriod_s_ = 1.0 / kFrameHz;
    bool vsync_ = false;

private:
    // Where the program polls: the input that came is handed over, a quit taken (once).
    void atBoundary();
    // After a poll moved the clock: sleeps once the program runs more than lead ahead.
    void keepPace(double lead_s);
    void moveTimeline(double by_s);
    // Whether the input waiting would change what the program sees (or the run is to end).
    bool inputMatters();

    // Shows the picture, and tells a watcher.
    void show();

    ToneSchedule tones_;
    FrameWatch watch_;
    std::deque<HostInput> input_;
    bool quitTaken_ = false;
    double offset_s_ = 0;  // the host's clock minus the display's
    double nextPaceCheck_s_ = 0;
};

}  // namespace zarvoni
