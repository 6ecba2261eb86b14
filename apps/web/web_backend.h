// The web backend: the emulated PC in a browser page. The picture goes into the page's
// canvas, keys and the mouse come from the canvas (html5.h), the speaker plays through Web
// Audio once the player's first key or click has allowed sound. The program runs on the
// emulated clock by the window's rule, kept in step with the browser's monotonic clock.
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
#include <string_view>
#include <vector>

#include "platform/gamepad.h"
#include "platform/paced_backend.h"
#include "platform/pc.h"
#include "platform/shown_picture.h"
#include "platform/speaker_voice.h"

namespace zarvoni {

class WebBackend : public PacedBackend {
public:
    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // Backend
    double timeOfDayAtStart_s() override { return timeOfDayAtStart_s_; }

    // The end of the run: the screen as the program left it stays on the page.
    void showLastPicture();

    // From the page's audio output (between the program's steps): the next samples.
    void renderAudio(float* out, int count);

    // What the page's handlers give: kept until the program next polls.
    void hostInput(const HostInput& input);
    // A button pressed (bit) or let go (minus the bit): the buttons held then.
    int buttonsAfter(int change);
    // A key by the page's name for it (KeyboardEvent.key), from a button of the page: false
    // for a name that gives no key.
    bool pageKey(std::string_view key);

    // A button of a gamepad pressed, by its number in the browser's standard layout.
    void gamepadButton(int standardButton);

    void inputContext(InputContext context, AnswerKeys answers) override;

    // A key wait with nothing shown, sounded or typed for this long stops the audio output.
    static constexpr double kQuietAfter_s = 2.0;

private:
    // The pace (PacedBackend): where the window sleeps, the page yields to the browser.
    double hostNow_s() override;
    void takeInput() override {}  // the page's handlers run while the program sleeps
    void sleepFor(double seconds, Sleep kind) override;
    void showFrame() override;
    void afterBusyFrame() override;
    void delivered(const HostInput& input) override;
    void timelineMoved(double offset_s) override;
    double nextWake_s() override;
    void soundTone(double frequency_hz, double duration_s) override;
    double soundLead_s() override;

    void present();

    // The speaker sounds through the page's audio once it runs.
    void startAudioWhenReady();

    double start_ms_ = 0;
    double timeOfDayAtStart_s_ = 0;
    int buttons_ = 0;

    ShownPicture picture_;
    std::vector<std::uint8_t> rgba_;
    int shownWidth_ = 0, shownHeight_ = 0;  // of the canvas
    GamepadKeys pad_;
    double lastActivity_s_ = 0;  // the last picture shown, tone queued or input taken

    // Speaker: once the page's audio runs, the tones sound through the voice on its sample
    // timeline.
    std::unique_ptr<SpeakerVoice> voice_;
    bool audioPaused_ = false;  // the output stopped while quiet
    int chunk_ = 0;
};

}  // namespace zarvoni
