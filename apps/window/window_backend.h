// The window backend: the emulated PC in an SDL2 window, with keyboard, mouse and the
// speaker through SDL audio.
//
// One thread runs the program; it reaches the host only through the Backend calls, which
// handle the window's events and present a frame when one is due. The machine's time is the
// emulated clock, kept by the same rules as headless; the window only paces it against the
// wall clock, sleeping while it is ahead, so a program polling an empty keyboard costs next
// to nothing. Input is queued as it comes and reaches the machine at the program's next
// poll, the point a recording notes. The audio device's callback runs on SDL's audio
// thread and only renders the tones queued for it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/emulated_clock.h"
#include "platform/pc.h"
#include "platform/shown_picture.h"
#include "platform/speaker_voice.h"
#include "platform/tone_schedule.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace zarvoni {

// The window could not be opened (no display, no video driver).
class WindowUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WindowBackend : public Backend {
public:
    WindowBackend();
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // True when the speaker plays through an audio device, false when tones only keep time.

    // The machine's time of day at its start (a replay's, or a fixed one for tests).
    void setTimeOfDayAtStart(double t_s) { timeOfDayAtStart_s_ = t_s; }
    // An empty key poll's rule: the window's own (to the next frame) or a replayed run's.
    void setKeyPollRule(bool toFrame, double quantum_s) {
        EmulatedClock::Quanta q = clock_.quanta();
        q.keyPollToFrame = toFrame;
        q.keyPoll_s = quantum_s;
        clock_.setQuanta(q);
    }
    // Replaying: the player's keys end the demo instead of reaching the machine.
    void setDemo(bool demo) { demo_ = demo; }
    bool demoEndedByKey() const { return demoEndedByKey_; }

    // Backend
    void attach(Pc& pc) override { pc_ = &pc; }
    double now_s() override { return clock_.now_s(); }
    double timeOfDayAtStart_s() override { return timeOfDayAtStart_s_; }
    void idle(IdleKind kind) override;
    void waitUntil(double t_s) override;
    void frame() override;
    void pump() override;
    std::uint64_t queueTone(double frequency_hz, double duration_s) override;
    bool toneDone(std::uint64_t tone) override;
    int tonesPending() override;
    void waitTone(std::uint64_t tone) override;

    static constexpr double kFrameHz = EmulatedClock::kFrameHz;
    // The emulated clock may run this far ahead of the wall clock before the window sleeps:
    // a tone is queued early enough for the device to play it without a gap.
    static constexpr double kLead_s = 0.03;
    // Behind by more than this, the run goes on from where it is instead of hurrying.
    static constexpr double kMaxLag_s = 0.1;
    static constexpr int kSampleRate_hz = 48000;
    static constexpr int kAudioChunk = 512;   // about 11 ms a callback

private:
    struct SdlDeleter {
        void operator()(SDL_Window* w) const;
        void operator()(SDL_Renderer* r) const;
        void operator()(SDL_Texture* t) const;
    };

    // Handles waiting events; with timeout_ms > 0 first sleeps until one comes or the time is up.
    void handleEvents(int timeout_ms);
    void handleEvent(const SDL_Event& e);
    void handleKey(const SDL_Event& e);
    void handleMouseMotion(int x_window, int y_window);
    // Hands the queued input to the machine; a quit request ends the run from here.
    void deliverInput();
    // Presents when a frame is due and the picture changed.
    void presentIfDue();
    void present(bool force);
    void drawPicture();
    double nextFrameBoundary_s(double t_s) const;
    double wall_s() const;
    // Sleeps while the emulated clock is ahead of the wall clock, presenting what comes due.
    void pace();
    // Sleeps until the wall clock's time, handling events; input ends the sleep.
    void sleepWallUntil(double wall_target_s);

    void openAudio();
    void closeAudio();
    static void audioCallback(void* self, std::uint8_t* stream, int length);
    void renderAudio(float* out, int count);

    Pc* pc_ = nullptr;
    std::chrono::steady_clock::time_point start_{};
    double timeOfDayAtStart_s_ = 0;
    EmulatedClock clock_{EmulatedClock::Quanta{0.001, 0.000001, 0.00005, true}};
    double slip_s_ = 0;      // wall time = emulated time + slip, give or take the lead
    double nextPace_s_ = 0;  // busy polls pace once an emulated millisecond

    struct HostInput {
        enum class Kind : std::uint8_t { key, text, move, buttons } kind = Kind::key;
        std::uint8_t ascii = 0, scan = 0;
        char32_t unicode = 0;
        double fractionX = 0, fractionY = 0;  // of the picture
        int buttons = 0;
    };
    std::deque<HostInput> pendingInput_;
    bool demo_ = false;
    bool demoEndedByKey_ = false;

    std::unique_ptr<SDL_Window, SdlDeleter> window_;
    std::unique_ptr<SDL_Renderer, SdlDeleter> renderer_;
    std::unique_ptr<SDL_Texture, SdlDeleter> picture_;  // the emulated screen, 1:1
    std::unique_ptr<SDL_Texture, SdlDeleter> sharp_;    // the same, enlarged by whole factors
    int pictureWidth_ = 0, pictureHeight_ = 0;
    int sharpWidth_ = 0, sharpHeight_ = 0;
    bool sharpUsable_ = true;

    double nextPresent_s_ = 0;
    bool forcePresent_ = true;
    ShownPicture shown_;  // what the window shows of the emulated screen
    bool fullScreen_ = false;
    bool hostCursorShown_ = true;
    int mouseButtons_ = 0;

    bool quitPending_ = false;
    bool quitThrown_ = false;

    // Speaker: the program's tones keep time on the emulated clock; with a device, the voice
    // sounds them.
    std::uint32_t audioDevice_ = 0;
    std::mutex audioMutex_;
    std::unique_ptr<SpeakerVoice> voice_;
    ToneSchedule clockSchedule_;
};

}  // namespace zarvoni
