// The window backend: the emulated PC in an SDL2 window, with keyboard, mouse and the
// speaker through SDL audio. The program runs on the emulated clock by the window's rule
// (platform/paced_backend.h), kept in step with the host's monotonic clock.
//
// One thread runs the program; it reaches the host only through the Backend calls, which
// handle the window's events and present a frame when one is due. Waits sleep until the next
// input, the next change of the picture (a blink, a frame drawn) or the program's timer, so a
// program polling an empty keyboard costs next to nothing. The speaker's tones keep time on
// the emulated clock, as everything the program sees does; the audio device only sounds
// them: its callback runs on SDL's audio thread and renders the tones queued for it. The
// device pauses once the speaker has been quiet a second (apps/window/audio_pause.h) and
// resumes for the next tone.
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
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/window/audio_pause.h"
#include "apps/window/sharp_scaler.h"
#include "apps/window/window_options.h"
#include "platform/gamepad.h"
#include "platform/paced_backend.h"
#include "platform/pc.h"
#include "platform/shown_picture.h"
#include "platform/speaker_voice.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct _SDL_GameController;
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

    // A replay in the window: the machine's time of day at its start is the recording's,
    // and any key or click ends it (a demo); so does `over` once it says the recording has
    // nothing more to play.
    void setTimeOfDayAtStart(double t_s) { timeOfDayAtStart_s_ = t_s; }
    void playAsDemo(std::function<bool(double now_s)> over) {
        demo_ = true;
        demoOver_ = std::move(over);
    }
    // The window was closed, interrupted, or a demo ended by the player.
    bool quitAsked() const { return quitPending_ && !demoRanOut_; }

    // Backend
    double timeOfDayAtStart_s() override { return timeOfDayAtStart_s_; }
    void inputContext(InputContext context, AnswerKeys answers) override { pad_.context(context, answers); }

    static constexpr int kSampleRate_hz = 48000;
    static constexpr int kAudioChunk = 512;  // about 11 ms a callback
    static constexpr int kMinWidth = 320, kMinHeight = 240;

private:
    struct SdlDeleter {
        void operator()(SDL_Window* w) const;
        void operator()(SDL_Renderer* r) const;
        void operator()(SDL_Texture* t) const;
        void operator()(_SDL_GameController* c) const;
    };

    // Handles waiting events; with timeout_ms > 0 first sleeps until one comes or the time is up.
    void handleEvents(int timeout_ms);
    void handleEvent(const SDL_Event& e);
    void handleKey(const SDL_Event& e);
    void handleMouseMotion(int x_window, int y_window);
    // Game controllers: plugged in before the start or while running, each press mapped
    // (platform/gamepad.h); the triggers are axes, pressed past half way.
    void handleController(const SDL_Event& e);
    void padPressed(PadButton button);
    // Ends a demo, or the run when the window closes.
    void requestQuit();
    void present(bool force);
    // Packs the area of the rendered picture that may have changed into pixels_ and returns
    // the area that did.
    PixelArea updatePixels(const std::vector<std::uint8_t>& rgb, int width, int height, PixelArea mayHave);
    void drawWithRenderer(const PixelArea& changed, bool whole);
    void drawToSurface(const PixelArea& changed, bool whole);
    void outputSize(int& width, int& height);
    // The pace (PacedBackend).
    double hostNow_s() override;
    void takeInput() override;
    void sleepFor(double seconds, Sleep kind) override;
    void showFrame() override;
    bool quitWanted() override { return quitPending_; }
    void soundTone(double frequency_hz, double duration_s) override;
    double soundLead_s() override;
    // When the picture next changes by itself (a blink), waits to be shown, or the title's
    // note ends.
    double nextWake_s() override;

    void openAudio();
    void changeVolume(int step_percent);
    void takeScreenshot();
    // Shows a note in the window's title for a while.
    void noteInTitle(const std::string& note, double seconds);
    void noteWindowedGeometry();
    // Shows the window full screen or in its windowed size and place, as fullScreen_ says.
    void showFullScreen();
    void closeAudio();
    static void audioCallback(void* self, std::uint8_t* stream, int length);
    void renderAudio(float* out, int count);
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
    PixelArea surfaceTarget_{};  // where the picture sat in the surface at the last present
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    std::vector<std::uint32_t> pixels_;     // the picture shown, 0x00RRGGBB
    std::vector<std::uint32_t> converted_;  // for a surface of another pixel format

    bool forcePresent_ = true;
    ShownPicture shown_;  // what the window shows of the emulated screen
    bool fullScreen_ = false;
    bool windowManaged_ = true;  // a window manager carries out full screen
    Scaling scaling_ = Scaling::sharp;
    int volume_percent_ = 100;
    int windowedWidth_ = 0, windowedHeight_ = 0;
    std::optional<int> windowedX_, windowedY_;
    double titleRestore_s_ = HUGE_VAL;
    bool hostCursorShown_ = true;
    int mouseButtons_ = 0;

    bool quitPending_ = false;
    bool demo_ = false;
    std::function<bool(double now_s)> demoOver_;  // on the emulated clock
    bool demoRanOut_ = false;                     // the demo ended at the recording's last line
    int windowKey_ = 0;                           // the scancode of a key the window took for itself, while it is down

    struct Controller {
        std::int32_t instance = -1;
        std::unique_ptr<_SDL_GameController, SdlDeleter> controller;
        bool leftTrigger = false, rightTrigger = false;
    };
    std::vector<Controller> controllers_;
    GamepadKeys pad_;

    // Speaker: with a device, the tones sound through the voice on its sample timeline.
    std::uint32_t audioDevice_ = 0;
    std::mutex audioMutex_;
    std::unique_ptr<SpeakerVoice> voice_;
    int chunk_ = kAudioChunk;
    int audioRate_hz_ = kSampleRate_hz;
    std::atomic<std::int64_t> rendered_{0};  // the device's timeline, in samples
    std::optional<AudioPause> audioPause_;   // with a device
};

}  // namespace zarvoni
