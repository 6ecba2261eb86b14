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

// The bodies are the page's JavaScript, which clang-format would lay out as C++.
// clang-format off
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
        // Whole milliseconds up: a timer rounded down would end a wait just short of its end.
        // kept on purpose: NOT-BUGS.md, «The page sleeps to the end of a timed wait»
        if (ms > 0) timer = setTimeout(wake, Math.ceil(ms));
        else z.yieldNow(wake);
    });
});

// Called from inside the module (an input handler, the audio): the program resumes after
// the current handler has returned, never inside it.
EM_JS(void, web_wake, (), {
    var w = Module.zarvoni.wake;
    if (w) Promise.resolve().then(w);
});

// A rectangle of the picture, which is width x height: the rest is as last shown.
EM_JS(void, web_present, (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
    Module.zarvoni.present(HEAPU8.subarray(rgba, rgba + w * h * 4), width, height, x, y, w, h);
});

// The screen in front of the player: the page shows its buttons.
EM_JS(void, web_input_context, (const char* name, int yes, int no), {
    Module.zarvoni.showControls(UTF8ToString(name), String.fromCharCode(yes), String.fromCharCode(no));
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
// clang-format on

// Keys that type no text: the page's name for each (KeyboardEvent.key), the PC's name for it
// (platform/named_keys.h). The keypad without Num Lock already gives the cursor block's names.
struct PageKey {
    std::string_view page, pc;
};
// clang-format off
constexpr PageKey kPageKeys[] = {
    {"Enter", "enter"},     {"Escape", "esc"},        {"Backspace", "backspace"}, {"Tab", "tab"},
    {"ArrowUp", "up"},      {"ArrowDown", "down"},    {"ArrowLeft", "left"},      {"ArrowRight", "right"},
    {"Home", "home"},       {"End", "end"},           {"Insert", "insert"},       {"Delete", "delete"},
    {"PageUp", "pageup"},   {"PageDown", "pagedown"}, {"F1", "f1"},               {"F2", "f2"},
    {"F3", "f3"},           {"F4", "f4"},             {"F5", "f5"},               {"F6", "f6"},
    {"F7", "f7"},           {"F8", "f8"},             {"F9", "f9"},               {"F10", "f10"},
};
// clang-format on
static_assert([] {
    for (const PageKey& k : kPageKeys)
        if (namedKeyIndex(k.pc) < 0) return false;
    return true;
}());

// The input a key of the page's names gives (KeyboardEvent.key); false for one that gives
// none (Shift, Dead, F11 and the like).
bool pageKeyInput(std::string_view key, PacedBackend::HostInput& in) {
    for (const PageKey& k : kPageKeys)
        if (k.page == key) {
            const NamedKey& n = *namedKey(k.pc);
            in.ascii = n.ascii;
            in.scan = n.scan;
            return true;
        }
    // A key that types one character (Greek ones on a Greek layout) gives that character.
    std::size_t i = 0;
    char32_t c = key.empty() ? 0 : cp737detail::decodeUtf8(key.data(), key.size(), i);
    if (c == 0 || i != key.size()) return false;
    in.kind = PacedBackend::HostInput::Kind::text;
    in.unicode = c;
    return true;
}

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
    // kept on purpose: NOT-BUGS.md, «The page's keys are taken from the canvas while it has the focus»
    if (e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
    PacedBackend::HostInput in;
    if (!pageKeyInput(key, in)) return EM_FALSE;
    backend->hostInput(in);
    return EM_TRUE;
}

// A point of the canvas, in CSS pixels from its corner.
void queuePointer(WebBackend* backend, double x, double y) {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#screen", &w, &h);
    if (w <= 0 || h <= 0) return;
    PacedBackend::HostInput in;
    in.kind = PacedBackend::HostInput::Kind::pointer;
    in.x = x / w;
    in.y = y / h;
    backend->hostInput(in);
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* e, void* self) {
    queuePointer(static_cast<WebBackend*>(self), e->targetX, e->targetY);
    return EM_FALSE;
}

void queueButtons(WebBackend* backend, int change) {
    PacedBackend::HostInput in;
    in.kind = PacedBackend::HostInput::Kind::buttons;
    in.buttons = backend->buttonsAfter(change);
    backend->hostInput(in);
}

EM_BOOL onMouseButton(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* backend = static_cast<WebBackend*>(self);
    queuePointer(backend, e->targetX, e->targetY);
    // The page numbers the buttons left 0, middle 1, right 2; the driver's bits are 1, 4, 2.
    int bit = e->button == 0 ? 1 : e->button == 2 ? 2 : e->button == 1 ? 4 : 0;
    queueButtons(backend, type == EMSCRIPTEN_EVENT_MOUSEUP ? -bit : bit);
    return EM_FALSE;
}

// A finger on the picture is the mouse with its left button down where it touches. true:
// no mouse events made up from it, no scroll and no zoom.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* backend = static_cast<WebBackend*>(self);
    const EmscriptenTouchPoint* finger = nullptr;
    for (int i = 0; i < e->numTouches; ++i)
        if (e->touches[i].isChanged) finger = &e->touches[i];
    if (!finger) return EM_TRUE;
    queuePointer(backend, finger->targetX, finger->targetY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) queueButtons(backend, 1);
    else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) queueButtons(backend, -1);
    return EM_TRUE;
}

}  // namespace

WebBackend::WebBackend() : start_ms_(emscripten_get_now()), timeOfDayAtStart_s_(localSecondsSinceMidnight()) {
    emscripten_set_keydown_callback("#screen", this, EM_TRUE, onKeyDown);
    emscripten_set_mousemove_callback("#screen", this, EM_TRUE, onMouseMove);
    emscripten_set_mousedown_callback("#screen", this, EM_TRUE, onMouseButton);
    emscripten_set_mouseup_callback("#screen", this, EM_TRUE, onMouseButton);
    emscripten_set_touchstart_callback("#screen", this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback("#screen", this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback("#screen", this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback("#screen", this, EM_TRUE, onTouch);
    web_started(timeOfDayAtStart_s_, start_ms_);
}

WebBackend::~WebBackend() {
    emscripten_set_keydown_callback("#screen", nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback("#screen", nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback("#screen", nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback("#screen", nullptr, EM_TRUE, nullptr);
    emscripten_set_touchstart_callback("#screen", nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback("#screen", nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback("#screen", nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback("#screen", nullptr, EM_TRUE, nullptr);
}

double WebBackend::hostNow_s() { return (emscripten_get_now() - start_ms_) / 1000.0; }

// The page reads the program's clock from its zero: it moves with the timeline.
void WebBackend::timelineMoved(double offset_s) { web_timeline(start_ms_ + offset_s * 1000.0); }

// ---- input -------------------------------------------------------------------------------

void WebBackend::hostInput(const HostInput& input) {
    queueInput(input);
    web_wake();
}

bool WebBackend::pageKey(std::string_view key) {
    HostInput in;
    if (!pageKeyInput(key, in)) return false;
    hostInput(in);
    return true;
}

void WebBackend::gamepadButton(int standardButton) {
    // The browser's standard layout numbers the buttons A B X Y, LB RB LT RT, Back Start, the
    // sticks' presses (10, 11: nothing), then the D-pad up down left right.
    struct Standard {
        int number;
        PadButton button;
    };
    // clang-format off
    static constexpr Standard kStandard[] = {
        {0, PadButton::a},           {1, PadButton::b},            {2, PadButton::x},     {3, PadButton::y},
        {4, PadButton::leftShoulder}, {5, PadButton::rightShoulder}, {6, PadButton::leftTrigger},
        {7, PadButton::rightTrigger}, {8, PadButton::back},         {9, PadButton::start}, {12, PadButton::up},
        {13, PadButton::down},       {14, PadButton::left},        {15, PadButton::right},
    };
    // clang-format on
    for (const Standard& s : kStandard)
        if (s.number == standardButton)
            for (const HostInput& in : pad_.press(s.button)) hostInput(in);
}

void WebBackend::inputContext(InputContext context, AnswerKeys answers) {
    pad_.context(context, answers);
    static constexpr const char* kNames[] = {"none",         "message-box", "yes-no", "menu",
                                             "number-field", "lower-game",  "gamble", "upper-game"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(InputContext::upperGame) + 1);
    web_input_context(kNames[static_cast<std::size_t>(context)], answers.yes, answers.no);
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
    // Only the rectangle that changed goes to the canvas (a new size sends all of it).
    int width = picture_.width(), height = picture_.height();
    PixelArea area = picture_.changedArea();
    if (width != shownWidth_ || height != shownHeight_) area = {0, 0, width, height};
    shownWidth_ = width;
    shownHeight_ = height;
    if (area.empty()) return;
    auto pixels = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
    // Grown once, never filled again: its size alone would cost a pass over it at each change.
    if (rgba_.size() < pixels * 4) rgba_.resize(static_cast<std::size_t>(width) * height * 4);
    std::uint8_t* out = rgba_.data();
    for (int y = area.y; y < area.y + area.height; ++y) {
        const std::uint8_t* rgb = picture_.rgb().data() + (static_cast<std::size_t>(y) * width + area.x) * 3;
        for (int x = 0; x < area.width; ++x, rgb += 3, out += 4) {
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
            out[3] = 255;
        }
    }
    web_present(rgba_.data(), width, height, area.x, area.y, area.width, area.height);
}

// ---- time --------------------------------------------------------------------------------

void WebBackend::sleepFor(double seconds, Sleep kind) {
    if (kind == Sleep::keyWait) {
        // The audio output, rendering silence while the program waits quietly for a key,
        // costs the browser more than nothing: it stops until the next tone.
        // kept on purpose: NOT-BUGS.md, «A quiet prompt in the browser stops the audio output»
        if (displayNow_s() - lastActivity_s_ > kQuietAfter_s) {
            if (!audioPaused_ && tonesPending() == 0 && web_audio_rate() > 0) {
                audioPaused_ = true;
                web_audio_pause();
            }
        }
        web_sleep(seconds * 1000.0, kKeyWait);
    } else {
        // A timed wait sleeps to its end, as the window's does: a timer that fires a
        // millisecond late makes the picture a millisecond late, never the program, which
        // runs on the emulated clock.
        // kept on purpose: NOT-BUGS.md, «The page sleeps to the end of a timed wait»
        web_sleep(seconds * 1000.0, kTimedWait);
    }
}

double WebBackend::nextWake_s() {
    if (!pc_) return nextPresent_s_;
    double t = displayNow_s();
    // A picture not shown yet goes out at the next present; a blink at its next turn.
    // kept on purpose: NOT-BUGS.md, «A quiet prompt in the browser stops the audio output»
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
    // kept on purpose: NOT-BUGS.md, «In the browser, sound starts with the first key or click»
    if (!voice_) return;
    if (audioPaused_) {
        // The voice's timeline waited with the output: the tone sounds once it runs again.
        audioPaused_ = false;
        // kept on purpose: NOT-BUGS.md, «A quiet prompt in the browser stops the audio output»
        web_audio_resume();
    }
    voice_->queue(frequency_hz, duration_s);
}

double WebBackend::soundLead_s() { return voice_ ? static_cast<double>(chunk_) / voice_->sampleRate_hz() : 0.0; }

}  // namespace zarvoni
