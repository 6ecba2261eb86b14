// The window backend: the emulated PC in an SDL2 window, with keyboard, mouse and the
// speaker through SDL audio, on the real monotonic clock.
//
// One thread runs the program; it reaches the host only through the Backend calls, which
// handle the window's events and present a frame when one is due. Waits sleep until the next
// input, the next change of the picture (a blink, a frame drawn) or the program's timer, so a
// program polling an empty keyboard costs next to nothing. The audio device's callback runs
// on SDL's audio thread and only renders the tones queued for it; the device pauses once the
// speaker has been quiet a second (apps/window/audio_pause.h) and resumes for the next tone.
//
// Two ways of showing the picture: with a GPU, SDL's renderer scales it and presents at the
// display's refresh (vsync); without one (OpenGL drawn by the CPU, a virtual or remote
// display) the picture is scaled here straight into the window's surface, and only the part
// that changed is scaled and sent.
#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/window/audio_pause.h"
#include "apps/window/sharp_scaler.h"
#include "apps/window/window_options.h"
#include "platform/paced_backend.h"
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

class WindowBackend : public PacedBackend {
public:
    // Opens the window as the options say (the remembered ones with the command line's).
    explicit WindowBackend(const WindowOptions& options = {});
    // The options as they are now: the window's size and place when it was last not full
    // screen, full screen, the volume and the scaling.
    WindowOptions options() const;
    ~WindowBackend() override;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // Backend
    double now_s() override;
    double timeOfDayAtStart_s() override { return timeOfDayAtStart_s_; }
    std::uint64_t queueTone(double frequency_hz, double duration_s) override;
    bool toneDone(std::uint64_t tone) override;
    int tonesPending() override;
    void waitTone(std::uint64_t tone) override;

    static constexpr int kSampleRate_hz = 48000;
    static constexpr int kAudioChunk = 512;   // about 11 ms a callback
    static constexpr int kMinWidth = 320, kMinHeight = 240;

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
    void throwIfQuit();
    void present(bool force);
    struct Area {
        int x = 0, y = 0, w = 0, h = 0;
        bool empty() const { return w <= 0 || h <= 0; }
    };
    // Packs rows [firstRow, endRow) of the rendered picture into pixels_ and returns the
    // area that changed.
    Area updatePixels(const std::vector<std::uint8_t>& rgb, int width, int height, int firstRow, int endRow);
    void drawWithRenderer(const Area& changed, bool whole);
    void drawToSurface(const Area& changed, bool whole);
    void outputSize(int& width, int& height);
    // The pace (PacedBackend).
    void takeInput() override;
    void sleepFor(double seconds, Sleep kind) override;
    void showFrame() override;
    void checkQuit() override;
    // When the picture next changes by itself (a blink), waits to be shown, or the title's
    // note ends.
    double nextWake_s() override;

    void openAudio();
    void changeVolume(int step_percent);
    void takeScreenshot();
    // Shows a note in the window's title for a while.
    void noteInTitle(const std::string& note, double seconds);
    void noteWindowedGeometry();
    void closeAudio();
    static void audioCallback(void* self, std::uint8_t* stream, int length);
    void renderAudio(float* out, int count);
    // Tones ending before this sample are done: the next callback needs nothing of them.
    std::int64_t audioHorizon() const;
    std::int64_t audioEndOf(std::uint64_t tone) const;  // -1: long finished
    void forgetFinishedAudio();
    // Notes the device's progress; false when it has rendered nothing for half a second.
    bool audioProgressing();
    void toClockSchedule();
    // Pauses the device once the speaker has been quiet a while (AudioPause).
    void pauseAudioIfQuiet();

    std::chrono::steady_clock::time_point start_{};
    double timeOfDayAtStart_s_ = 0;

    std::unique_ptr<SDL_Window, SdlDeleter> window_;
    std::unique_ptr<SDL_Renderer, SdlDeleter> renderer_;
    std::unique_ptr<SDL_Texture, SdlDeleter> picture_;  // the emulated screen, 1:1
    std::unique_ptr<SDL_Texture, SdlDeleter> sharp_;    // the same, enlarged by whole factors
    int pictureWidth_ = 0, pictureHeight_ = 0;
    int sharpWidth_ = 0, sharpHeight_ = 0;
    bool sharpUsable_ = true;
    bool surfacePath_ = false;  // no renderer: scaled here into the window's surface
    SharpScaler scaler_;
    Area surfaceTarget_{};  // where the picture sat in the surface at the last present
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    std::vector<std::uint32_t> pixels_;  // the picture shown, 0x00RRGGBB
    std::vector<std::uint32_t> converted_;  // for a surface of another pixel format

    bool forcePresent_ = true;
    ShownPicture shown_;  // what the window shows of the emulated screen
    bool fullScreen_ = false;
    Scaling scaling_ = Scaling::sharp;
    int volume_percent_ = 100;
    int windowedWidth_ = 0, windowedHeight_ = 0;
    std::optional<int> windowedX_, windowedY_;
    double titleRestore_s_ = HUGE_VAL;
    bool hostCursorShown_ = true;
    int mouseButtons_ = 0;

    bool quitPending_ = false;
    bool quitThrown_ = false;

    // Speaker. With a device, tones are numbered here and placed by the voice on the sample
    // timeline; without, the clock schedule runs on now_s() exactly as the headless backend
    // does on its clock.
    std::uint32_t audioDevice_ = 0;
    std::uint32_t wakeEvent_ = 0;
    std::mutex audioMutex_;
    std::unique_ptr<SpeakerVoice> voice_;
    std::atomic<std::int64_t> rendered_{0};
    std::atomic<std::int64_t> wakeAtSample_{-1};
    int chunk_ = kAudioChunk;
    struct AudioTone {
        std::uint64_t tone;
        std::int64_t end;  // sample
    };
    std::deque<AudioTone> audioPending_;  // not yet finished, in order (numbers contiguous)
    ToneSchedule clockSchedule_;
    std::uint64_t audioTones_ = 0;      // tones given to the device
    std::uint64_t clockToneBase_ = 0;   // numbers up to this went to a device now gone
    std::int64_t audioSeen_ = -1;
    double audioSeenAt_s_ = 0;
    std::optional<AudioPause> audioPause_;  // with a device
};

}  // namespace zarvoni
