#include "apps/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/cp737.h"
#include "platform/named_keys.h"

namespace zarvoni {

namespace {

// How the program waits, for the page: a key wait is the program idle at a prompt.
enum SleepKind : int { kYield = 0, kKeyWait = 1, kTimedWait = 2 };

// Asyncify unwinds the program here and resumes it from a timer, or sooner when input or
// the audio calls the page's wake-up. 0 ms yields once to the browser's event loop, without
// the clamping that browsers apply to short timers.
EM_JS(void, web_sleep, (double ms, int kind), {
    Asyncify.handleSleep(function(wakeUp) {
        var z = Module.zarvoni;
        if (kind == 1) {
            if (!z.keyWaitSince) z.keyWaitSince = performance.now();
        } else {
            z.keyWaitSince = 0;
        }
        var done = false;
        var timer = 0;
        var wake = function() {
            if (done) return;
            done = true;
            if (timer) clearTimeout(timer);
            z.wake = null;
            wakeUp();
        };
        z.wake = wake;
        if (ms > 0) timer = setTimeout(wake, ms);
        else z.yieldNow(wake);
    });
});

// Called from inside the module (an input handler, the audio): the program resumes after
// the current handler has returned, never inside it.
EM_JS(void, web_wake, (), {
    var w = Module.zarvoni.wake;
    if (w) Promise.resolve().then(w);
});

EM_JS(void, web_present, (const std::uint8_t* rgba, int width, int height), {
    Module.zarvoni.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});

EM_JS(int, web_audio_rate, (), { return Module.zarvoni.audioRate | 0; });
// The audio output stops while the speaker has long been quiet, and goes on for the next tone.
EM_JS(void, web_audio_pause, (), { Module.zarvoni.pauseAudio(); });
EM_JS(void, web_audio_resume, (), { Module.zarvoni.resumeAudio(); });
EM_JS(int, web_audio_chunk, (), { return Module.zarvoni.audioChunk | 0; });

EM_JS(void, web_started, (double timeOfDay_s, double start_ms), { Module.zarvoni.started(timeOfDay_s, start_ms); });
EM_JS(void, web_timeline, (double start_ms), { Module.zarvoni.startMs = start_ms; });

// Every key given to the PC with its time on the clock: a recording of the run, which the
// headless driver can replay.
EM_JS(void, web_record, (double t_s, int ascii, int scan, int unicode), {
    Module.zarvoni.keyWaitSince = 0;
    Module.zarvoni.recording.push({t: t_s, ascii: ascii, scan: scan, unicode: unicode});
});

EM_JS(void, web_toggle_full_screen, (), { Module.zarvoni.toggleFullScreen(); });

// Keys that type no text: the page's name for each (KeyboardEvent.key), the PC's name for it
// (platform/named_keys.h). The keypad without Num Lock already gives the cursor block's names.
struct PageKey {
    std::string_view page, pc;
};
constexpr PageKey kPageKeys[] = {
    {"Enter", "enter"},     {"Escape", "esc"},        {"Backspace", "backspace"}, {"Tab", "tab"},
    {"ArrowUp", "up"},      {"ArrowDown", "down"},    {"ArrowLeft", "left"},      {"ArrowRight", "right"},
    {"Home", "home"},       {"End", "end"},           {"Insert", "insert"},       {"Delete", "delete"},
    {"PageUp", "pageup"},   {"PageDown", "pagedown"}, {"F1", "f1"},               {"F2", "f2"},
    {"F3", "f3"},           {"F4", "f4"},             {"F5", "f5"},               {"F6", "f6"},
    {"F7", "f7"},           {"F8", "f8"},             {"F9", "f9"},               {"F10", "f10"},
};
static_assert([] {
    for (const PageKey& k : kPageKeys)
        if (namedKeyIndex(k.pc) < 0) return false;
    return true;
}());

// The listeners sit on the canvas, so the game takes keys (and keeps F1 and F2 from the
// browser) only while it has the focus. true: the browser's own handling is prevented.
EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void* self) {
    auto* backend = static_cast<WebBackend*>(self);
    std::string_view key = e->key;
    if (key == "Enter" && e->altKey) {
        if (!e->repeat) web_toggle_full_screen();
        return EM_TRUE;
    }
    // Shortcuts of the browser (reload, copy, close) stay the browser's.
    if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
    PacedBackend::HostInput in;
    for (const PageKey& k : kPageKeys)
        if (k.page == key) {
            const NamedKey& n = *namedKey(k.pc);
            in.ascii = n.ascii;
            in.scan = n.scan;
            backend->hostInput(in);
            return EM_TRUE;
        }
    // A key that types one character (Greek ones on a Greek layout) gives that character.
    std::size_t i = 0;
    char32_t c = key.empty() ? 0 : cp737detail::decodeUtf8(key.data(), key.size(), i);
    if (c == 0 || i != key.size()) return EM_FALSE;  // Shift, Dead, F11 and the like
    in.kind = PacedBackend::HostInput::Kind::text;
    in.unicode = c;
    backend->hostInput(in);
    return EM_TRUE;
}

void queuePointer(WebBackend* backend, const EmscriptenMouseEvent* e) {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#screen", &w, &h);
    if (w <= 0 || h <= 0) return;
    PacedBackend::HostInput in;
    in.kind = PacedBackend::HostInput::Kind::pointer;
    in.x = e->targetX / w;
    in.y = e->targetY / h;
    backend->hostInput(in);
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* e, void* self) {
    queuePointer(static_cast<WebBackend*>(self), e);
    return EM_FALSE;
}

EM_BOOL onMouseButton(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* backend = static_cast<WebBackend*>(self);
    queuePointer(backend, e);
    PacedBackend::HostInput in;
    in.kind = PacedBackend::HostInput::Kind::buttons;
    // The page numbers the buttons left 0, middle 1, right 2; the driver's bits are 1, 4, 2.
    int bit = e->button == 0 ? 1 : e->button == 2 ? 2 : e->button == 1 ? 4 : 0;
    in.buttons = backend->buttonsAfter(type == EMSCRIPTEN_EVENT_MOUSEUP ? -bit : bit);
    backend->hostInput(in);
    return EM_FALSE;
}

}  // namespace

WebBackend::WebBackend() : start_ms_(emscripten_get_now()), timeOfDayAtStart_s_(localSecondsSinceMidnight()) {
    emscripten_set_keydown_callback("#screen", this, EM_TRUE, onKeyDown);
    emscripten_set_mousemove_callback("#screen", this, EM_TRUE, onMouseMove);
    emscripten_set_mousedown_callback("#screen", this, EM_TRUE, onMouseButton);
    emscripten_set_mouseup_callback("#screen", this, EM_TRUE, onMouseButton);
    web_started(timeOfDayAtStart_s_, start_ms_);
}

WebBackend::~WebBackend() {
    emscripten_set_keydown_callback("#screen", nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback("#screen", nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback("#screen", nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback("#screen", nullptr, EM_TRUE, nullptr);
}

double WebBackend::hostNow_s() { return (emscripten_get_now() - start_ms_) / 1000.0; }

// The page reads the program's clock from its zero: it moves with the timeline.
void WebBackend::timelineMoved(double offset_s) { web_timeline(start_ms_ + offset_s * 1000.0); }

// ---- input -------------------------------------------------------------------------------

void WebBackend::hostInput(const HostInput& input) {
    queueInput(input);
    web_wake();
}

int WebBackend::buttonsAfter(int change) {
    buttons_ = change > 0 ? (buttons_ | change) : (buttons_ & ~(-change));
    return buttons_;
}

void WebBackend::delivered(const HostInput& in) {
    lastActivity_s_ = displayNow_s();
    if (in.kind == HostInput::Kind::key) web_record(now_s(), in.ascii, in.scan, 0);
    else if (in.kind == HostInput::Kind::text) web_record(now_s(), 0, 0, static_cast<int>(in.unicode));
}

// ---- the picture -------------------------------------------------------------------------

void WebBackend::present() {
    if (!pc_ || !picture_.refresh(*pc_, displayNow_s())) return;
    lastActivity_s_ = displayNow_s();
    const auto& rgb = picture_.rgb();
    std::size_t pixels = static_cast<std::size_t>(picture_.width()) * static_cast<std::size_t>(picture_.height());
    rgba_.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        rgba_[i * 4] = rgb[i * 3];
        rgba_[i * 4 + 1] = rgb[i * 3 + 1];
        rgba_[i * 4 + 2] = rgb[i * 3 + 2];
        rgba_[i * 4 + 3] = 255;
    }
    web_present(rgba_.data(), picture_.width(), picture_.height());
}

// ---- time --------------------------------------------------------------------------------

void WebBackend::sleepFor(double seconds, Sleep kind) {
    if (kind == Sleep::keyWait) {
        // The audio output, rendering silence while the program waits quietly for a key,
        // costs the browser more than nothing: it stops until the next tone.
        if (displayNow_s() - lastActivity_s_ > kQuietAfter_s) {
            if (!audioPaused_ && tonesPending() == 0 && web_audio_rate() > 0) {
                audioPaused_ = true;
                web_audio_pause();
            }
        }
        web_sleep(seconds * 1000.0, kKeyWait);
    } else if (seconds > 0.003) {
        // Timers fire a millisecond or so late: they take the wait to its last 2 ms, which
        // then pass in single turns of the event loop, so waits end on time.
        web_sleep((seconds - 0.002) * 1000.0, kTimedWait);
    } else {
        web_sleep(0, kTimedWait);
    }
}

double WebBackend::nextWake_s() {
    if (!pc_) return nextPresent_s_;
    double t = displayNow_s();
    // A picture not shown yet goes out at the next present; a blink at its next turn.
    return picture_.stale(*pc_, t) ? nextPresent_s_ : picture_.nextTurn_s(t);
}

void WebBackend::showFrame() { present(); }

void WebBackend::afterBusyFrame() { web_sleep(0, kYield); }

void WebBackend::showLastPicture() { present(); }

// ---- the speaker -------------------------------------------------------------------------

void WebBackend::renderAudio(float* out, int count) {
    if (!voice_) {
        std::fill(out, out + count, 0.0f);
        return;
    }
    voice_->render(out, count);
}

void WebBackend::startAudioWhenReady() {
    if (voice_) return;
    int rate = web_audio_rate();
    if (rate <= 0) return;
    voice_ = std::make_unique<SpeakerVoice>(rate);
    chunk_ = std::max(1, web_audio_chunk());
}

void WebBackend::soundTone(double frequency_hz, double duration_s) {
    lastActivity_s_ = displayNow_s();
    startAudioWhenReady();
    if (!voice_) return;
    if (audioPaused_) {
        // The voice's timeline waited with the output: the tone sounds once it runs again.
        audioPaused_ = false;
        web_audio_resume();
    }
    voice_->queue(frequency_hz, duration_s);
}

double WebBackend::soundLead_s() { return voice_ ? static_cast<double>(chunk_) / voice_->sampleRate_hz() : 0.0; }

}  // namespace zarvoni
