// The web backend: the emulated PC in a browser page. The picture goes into the page's
// canvas, keys and the mouse come from the canvas (html5.h), the speaker plays through Web
// Audio once the player's first key or click has allowed sound, and the clock is the
// browser's monotonic one.
//
// The program runs as it does in the window, on one thread; where the window sleeps, this
// backend yields to the browser (Asyncify unwinds the program's stack and resumes it from a
// timer, a key or the audio), so a waiting program costs next to nothing and the page stays
// responsive. Input that arrives meanwhile is queued and handed to the PC at the program's
// next boundary, as the window handles its events.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/paced_backend.h"
#include "platform/pc.h"
#include "platform/shown_picture.h"
#include "platform/speaker_voice.h"
#include "platform/tone_schedule.h"

namespace zarvoni {

class WebBackend : public PacedBackend {
public:
    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // Backend
    double now_s() override;
    double timeOfDayAtStart_s() override { return timeOfDayAtStart_s_; }
    std::uint64_t queueTone(double frequency_hz, double duration_s) override;
    bool toneDone(std::uint64_t tone) override;
    int tonesPending() override;
    void waitTone(std::uint64_t tone) override;

    // The end of the run: the screen as the program left it stays on the page.
    void showLastPicture();

    // From the page's audio output (between the program's steps): the next samples.
    void renderAudio(float* out, int count);

    // What the page's handlers queue.
    struct Input {
        enum class Kind : std::uint8_t { key, text, pointer, buttons } kind = Kind::key;
        std::uint8_t ascii = 0, scan = 0;
        char32_t unicode = 0;
        double x = 0, y = 0;  // pointer: fractions of the picture
        int buttons = 0;
    };
    void queueInput(const Input& input);

    // A key wait with nothing shown, sounded or typed for this long stops the audio output.
    static constexpr double kQuietAfter_s = 2.0;

private:
    // The pace (PacedBackend): where the window sleeps, the page yields to the browser.
    void takeInput() override;
    void sleepFor(double seconds, Sleep kind) override;
    void showFrame() override;
    void afterBusyFrame() override;
    double nextWake_s() override;

    void handleEvents();
    void present();

    // Switches the speaker to the page's audio once it runs and the clock has no tone left.
    void startAudioWhenReady();
    std::int64_t audioHorizon() const { return rendered_ + chunk_; }
    void forgetFinishedTones();
    bool audioProgressing();
    void toClockSchedule();

    double start_ms_ = 0;
    double timeOfDayAtStart_s_ = 0;
    std::deque<Input> input_;
    int buttons_ = 0;

    ShownPicture picture_;
    std::vector<std::uint8_t> rgba_;
    double lastActivity_s_ = 0;  // the last picture shown, tone queued or input taken

    // Speaker. Tones go to the clock schedule until the page's audio runs, then to the
    // voice, placed on its sample timeline; a tone remembers where it went.
    struct Tone {
        std::uint64_t number = 0;
        bool audio = false;
        std::int64_t endSample = 0;  // on the voice's timeline, for a tone given to the audio
        double end_s = 0;            // on the clock, for a tone on the clock schedule
    };
    std::deque<Tone> pending_;
    std::uint64_t tones_ = 0;
    ToneSchedule clockSchedule_;
    std::unique_ptr<SpeakerVoice> voice_;
    bool audioGivenUp_ = false;
    bool audioPaused_ = false;  // the output stopped while quiet
    std::int64_t rendered_ = 0;
    std::int64_t wakeAtSample_ = -1;
    int chunk_ = 0;
    std::int64_t audioSeen_ = -1;
    double audioSeenAt_s_ = 0;
};

}  // namespace zarvoni
