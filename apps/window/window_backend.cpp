#include "apps/window/window_backend.h"
#include "apps/window/window_icon.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/cp737.h"
#include "platform/errors.h"
#include "platform/named_keys.h"
#include "platform/shown_picture.h"

namespace zarvoni {

namespace {

// Set by SIGINT/SIGTERM from the terminal; the run then ends through the normal exit.
volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void onInterrupt(int) { interruptRequested = 1; }

void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // A second Ctrl+C kills the process as usual, should the normal exit itself hang.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void restoreInterruptHandlers() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

// Keys that type no text, by the PC's names for them (platform/named_keys.h).
struct KeyCode {
    SDL_Keycode key;
    std::string_view name;
};
constexpr KeyCode kKeys[] = {
    {SDLK_RETURN, "enter"}, {SDLK_KP_ENTER, "enter"}, {SDLK_ESCAPE, "esc"},        {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},      {SDLK_UP, "up"},          {SDLK_DOWN, "down"},         {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},  {SDLK_HOME, "home"},      {SDLK_END, "end"},           {SDLK_INSERT, "insert"},
    {SDLK_DELETE, "delete"}, {SDLK_PAGEUP, "pageup"}, {SDLK_PAGEDOWN, "pagedown"}, {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},        {SDLK_F3, "f3"},          {SDLK_F4, "f4"},             {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},        {SDLK_F7, "f7"},          {SDLK_F8, "f8"},             {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},
};
// The keypad with Num Lock off is the cursor block; with it on it types digits (as text).
constexpr KeyCode kKeypadKeys[] = {
    {SDLK_KP_8, "up"},  {SDLK_KP_2, "down"}, {SDLK_KP_4, "left"},      {SDLK_KP_6, "right"},  {SDLK_KP_7, "home"},
    {SDLK_KP_1, "end"}, {SDLK_KP_0, "insert"}, {SDLK_KP_PERIOD, "delete"}, {SDLK_KP_9, "pageup"}, {SDLK_KP_3, "pagedown"},
};
static_assert([] {
    for (const KeyCode& k : kKeys)
        if (namedKeyIndex(k.name) < 0) return false;
    for (const KeyCode& k : kKeypadKeys)
        if (namedKeyIndex(k.name) < 0) return false;
    return true;
}());

// The picture is always shown at 4:3, as a CRT shows both 720 × 400 and 640 × 480.
SDL_Rect letterbox(int width, int height) {
    SDL_Rect r{};
    if (static_cast<long>(width) * 3 > static_cast<long>(height) * 4) {
        r.h = height;
        r.w = height * 4 / 3;
    } else {
        r.w = width;
        r.h = width * 3 / 4;
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

// True when the renderer's OpenGL is a software rasterizer (Mesa's llvmpipe and the like).
bool openGlIsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (!name) return false;
    std::string n = name;
    return n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
           n.find("Software Rasterizer") != std::string::npos || n.find("swrast") != std::string::npos;
}

}  // namespace

void WindowBackend::SdlDeleter::operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
void WindowBackend::SdlDeleter::operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
void WindowBackend::SdlDeleter::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }

WindowBackend::WindowBackend() : start_(std::chrono::steady_clock::now()), timeOfDayAtStart_s_(localSecondsSinceMidnight()) {
    // Ctrl+C must reach the program as a request, not as SDL's own quit handling.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw WindowUnavailable(SDL_GetError());
    window_.reset(SDL_CreateWindow("Zarvoni", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) {
        std::string why = SDL_GetError();
        SDL_Quit();
        throw WindowUnavailable(why);
    }
    SDL_SetWindowMinimumSize(window_.get(), 320, 240);
    showWindowIcon(window_.get());
    // No vsync: the program's own pace is 70 frames a second, whatever the display's rate.
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_TARGETTEXTURE));
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (renderer_ && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && openGlIsSoftware(renderer_.get())) {
        // OpenGL drawn by the CPU (no GPU, a virtual machine, a remote or virtual display)
        // costs far more per frame than SDL's own blitting straight to the window.
        renderer_.reset();
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
        if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    }
    if (!renderer_) {
        std::string why = SDL_GetError();
        window_.reset();
        SDL_Quit();
        throw WindowUnavailable(why);
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    sharpUsable_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    SDL_StartTextInput();
    installInterruptHandlers();
    openAudio();
}

WindowBackend::~WindowBackend() {
    closeAudio();
    restoreInterruptHandlers();
    SDL_StopTextInput();
    sharp_.reset();
    picture_.reset();
    renderer_.reset();
    window_.reset();
    SDL_Quit();
}

double WindowBackend::nextFrameBoundary_s(double t_s) const { return EmulatedClock::nextFrameBoundary_s(t_s); }

// ---- events ------------------------------------------------------------------------------

void WindowBackend::handleEvents(int timeout_ms) {
    SDL_Event e;
    if (timeout_ms > 0 && SDL_WaitEventTimeout(&e, timeout_ms)) handleEvent(e);
    while (SDL_PollEvent(&e)) handleEvent(e);
    if (interruptRequested && !quitPending_) {
        quitPending_ = true;
        SDL_HideWindow(window_.get());
    }
}

void WindowBackend::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quitPending_ = true;
            // The window goes at once; the program still runs its normal exit unseen.
            SDL_HideWindow(window_.get());
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                forcePresent_ = true;
            break;
        case SDL_KEYDOWN: handleKey(e); break;
        case SDL_TEXTINPUT:
            if (pc_) {
                const char* s = e.text.text;
                std::size_t n = std::strlen(s);
                try {
                    for (std::size_t i = 0; i < n;) {
                        HostInput in;
                        in.kind = HostInput::Kind::text;
                        in.unicode = cp737detail::decodeUtf8(s, n, i);
                        pendingInput_.push_back(in);
                    }
                } catch (...) {  // SDL hands over UTF-8; anything else is dropped
                }
            }
            break;
        case SDL_MOUSEMOTION: handleMouseMotion(e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2
                    : e.button.button == SDL_BUTTON_MIDDLE ? 4 : 0;
            if (e.type == SDL_MOUSEBUTTONDOWN) mouseButtons_ |= bit;
            else mouseButtons_ &= ~bit;
            handleMouseMotion(e.button.x, e.button.y);
            HostInput in;
            in.kind = HostInput::Kind::buttons;
            in.buttons = mouseButtons_;
            pendingInput_.push_back(in);
            break;
        }
        case SDL_AUDIODEVICEREMOVED:
            // The speaker keeps time on the emulated clock; only the sound goes.
            if (!e.adevice.iscapture && e.adevice.which == audioDevice_) closeAudio();
            break;
        default: break;
    }
}

void WindowBackend::handleKey(const SDL_Event& e) {
    if (!pc_) return;
    SDL_Keycode key = e.key.keysym.sym;
    std::uint16_t mod = e.key.keysym.mod;
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
        if (!e.key.repeat) {
            fullScreen_ = !fullScreen_;
            SDL_SetWindowFullscreen(window_.get(), fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            forcePresent_ = true;
        }
        return;
    }
    // Everything that types a character arrives as text input instead, so a key press is
    // never delivered twice.
    auto press = [this](const KeyCode& k) {
        const NamedKey& n = *namedKey(k.name);
        HostInput in;
        in.ascii = n.ascii;
        in.scan = n.scan;
        pendingInput_.push_back(in);
    };
    for (const auto& k : kKeys)
        if (k.key == key) return press(k);
    if (!(mod & KMOD_NUM))
        for (const auto& k : kKeypadKeys)
            if (k.key == key) return press(k);
}

void WindowBackend::handleMouseMotion(int x_window, int y_window) {
    if (!pc_) return;
    int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
    SDL_GetWindowSize(window_.get(), &windowW, &windowH);
    SDL_GetRendererOutputSize(renderer_.get(), &outputW, &outputH);
    if (windowW <= 0 || windowH <= 0) return;
    double x = static_cast<double>(x_window) * outputW / windowW;
    double y = static_cast<double>(y_window) * outputH / windowH;
    SDL_Rect r = letterbox(outputW, outputH);
    bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
    // Over the picture the emulated driver draws its own pointer.
    if (inside == hostCursorShown_) {
        hostCursorShown_ = !inside;
        SDL_ShowCursor(inside ? SDL_DISABLE : SDL_ENABLE);
    }
    // Moves in a row reach the program as the last of them, mapped at the boundary it takes
    // them, in the video mode of then.
    if (!pendingInput_.empty() && pendingInput_.back().kind == HostInput::Kind::move) pendingInput_.pop_back();
    HostInput in;
    in.kind = HostInput::Kind::move;
    in.fractionX = (x - r.x) / std::max(1, r.w);
    in.fractionY = (y - r.y) / std::max(1, r.h);
    pendingInput_.push_back(in);
}

void WindowBackend::deliverInput() {
    if (!pc_) return;
    if (demo_) {
        // A replay plays its own inputs: any key of the player's ends it.
        for (const auto& in : pendingInput_)
            if (in.kind == HostInput::Kind::key || in.kind == HostInput::Kind::text) quitPending_ = demoEndedByKey_ = true;
        pendingInput_.clear();
    }
    while (!pendingInput_.empty()) {
        HostInput in = pendingInput_.front();
        pendingInput_.pop_front();
        switch (in.kind) {
            case HostInput::Kind::key: pc_->pressKey(in.ascii, in.scan); break;
            case HostInput::Kind::text: pc_->pressText(in.unicode); break;
            case HostInput::Kind::move: movePointerTo(*pc_, in.fractionX, in.fractionY); break;
            case HostInput::Kind::buttons: pc_->mouseButtons(in.buttons); break;
        }
    }
    if (quitPending_ && !quitThrown_) {
        quitThrown_ = true;
        pc_->quitRequested();
    }
}

// ---- the picture -------------------------------------------------------------------------

void WindowBackend::presentIfDue() {
    double t = now_s();
    if (t < nextPresent_s_) return;
    nextPresent_s_ = nextFrameBoundary_s(t);
    present(false);
}

void WindowBackend::present(bool force) {
    if (!pc_ || !renderer_) return;
    bool changed = shown_.refresh(*pc_, now_s());
    if (!changed && !force && !forcePresent_) return;
    if (changed) {
        int w = shown_.width(), h = shown_.height();
        if (!picture_ || w != pictureWidth_ || h != pictureHeight_) {
            // 32-bit pixels: the renderers' own format, so no conversion at every blit.
            picture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h));
            if (!picture_) {
                shown_.forget();
                return;
            }
            SDL_SetTextureScaleMode(picture_.get(), sharpUsable_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            pictureWidth_ = w;
            pictureHeight_ = h;
            sharp_.reset();
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(picture_.get(), nullptr, &pixels, &pitch) == 0) {
            const std::uint8_t* in = shown_.rgb().data();
            for (int y = 0; y < h; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
                for (int x = 0; x < w; ++x, in += 3) row[x] = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
            }
            SDL_UnlockTexture(picture_.get());
        }
    }
    forcePresent_ = false;
    drawPicture();
}

void WindowBackend::drawPicture() {
    SDL_Renderer* r = renderer_.get();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    int outputW = 0, outputH = 0;
    SDL_GetRendererOutputSize(r, &outputW, &outputH);
    SDL_Rect target = letterbox(outputW, outputH);
    // Sharp scaling: enlarge by whole factors without smoothing, then bring the result to
    // the window's size smoothly, so cells stay crisp and evenly sized at any size.
    int kx = std::max(1, (target.w + pictureWidth_ - 1) / std::max(1, pictureWidth_));
    int ky = std::max(1, (target.h + pictureHeight_ - 1) / std::max(1, pictureHeight_));
    bool sharp = sharpUsable_;
    if (sharp && (!sharp_ || sharpWidth_ != pictureWidth_ * kx || sharpHeight_ != pictureHeight_ * ky)) {
        sharp_.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, pictureWidth_ * kx,
                                       pictureHeight_ * ky));
        if (sharp_) {
            SDL_SetTextureScaleMode(sharp_.get(), SDL_ScaleModeLinear);
            sharpWidth_ = pictureWidth_ * kx;
            sharpHeight_ = pictureHeight_ * ky;
        } else {
            sharpUsable_ = sharp = false;
            SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeLinear);
        }
    }
    if (sharp && SDL_SetRenderTarget(r, sharp_.get()) == 0) {
        SDL_RenderCopy(r, picture_.get(), nullptr, nullptr);
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderCopy(r, sharp_.get(), nullptr, &target);
    } else {
        SDL_RenderCopy(r, picture_.get(), nullptr, &target);
    }
    SDL_RenderPresent(r);
}

// ---- time --------------------------------------------------------------------------------

double WindowBackend::wall_s() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void WindowBackend::pace() {
    double e = clock_.now_s();
    double ahead = e + slip_s_ - wall_s();
    if (ahead < -kMaxLag_s) {
        // Far behind (a slow host, a stopped process): go on from here rather than hurry.
        slip_s_ -= ahead;
        ahead = 0;
    }
    if (ahead > kLead_s) sleepWallUntil(e + slip_s_ - kLead_s / 2);
    if (clock_.now_s() >= nextPresent_s_) {
        handleEvents(0);
        presentIfDue();
    }
}

void WindowBackend::sleepWallUntil(double wall_target_s) {
    for (;;) {
        handleEvents(0);
        // Input is taken at the next poll; no use sleeping on meanwhile.
        if (!pendingInput_.empty() || quitPending_) return;
        double remaining = wall_target_s - wall_s();
        if (remaining <= 0) return;
        if (remaining > 0.002) {
            // Leave the last millisecond to a finer sleep than the event wait's.
            handleEvents(static_cast<int>((remaining - 0.001) * 1000.0));
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
        }
    }
}

void WindowBackend::idle(IdleKind kind) {
    if (kind == IdleKind::keyPoll) {
        handleEvents(0);
        deliverInput();
        if (pc_ && pc_->keysWaiting() > 0) return;
        clock_.poll(kind);
        pace();
        return;
    }
    // Display-port and tick-count polls time microseconds: no sleeping at each, but the
    // window stays alive and the clock keeps pace.
    if (!pendingInput_.empty() || quitPending_) deliverInput();
    clock_.poll(kind);
    if (clock_.now_s() >= nextPace_s_) {
        nextPace_s_ = clock_.now_s() + 0.001;
        pace();
    }
}

void WindowBackend::waitUntil(double t_s) {
    clock_.waitUntil(t_s);
    pace();
}

void WindowBackend::frame() {
    // Each step of the reels and of the curtain is a frame of its own, at 70 Hz.
    clock_.frame();
    pace();
    nextPresent_s_ = nextFrameBoundary_s(clock_.now_s());
    present(false);
}

void WindowBackend::pump() {
    handleEvents(0);
    presentIfDue();
    deliverInput();
}

// ---- the speaker -------------------------------------------------------------------------

void WindowBackend::openAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    const char* driver = SDL_GetCurrentAudioDriver();
    // The dummy driver plays to nobody: keep time on the clock instead.
    if (!driver || std::strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate_hz;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kAudioChunk;
    want.callback = &WindowBackend::audioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    {
        std::lock_guard lock(audioMutex_);
        voice_ = std::make_unique<SpeakerVoice>(have.freq);
    }
    audioDevice_ = device;
    SDL_PauseAudioDevice(device, 0);
}

void WindowBackend::closeAudio() {
    if (audioDevice_ == 0) return;
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WindowBackend::audioCallback(void* self, std::uint8_t* stream, int length) {
    static_cast<WindowBackend*>(self)->renderAudio(reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float)));
}

void WindowBackend::renderAudio(float* out, int count) {
    std::lock_guard lock(audioMutex_);
    voice_->render(out, count);
}

// The program's speaker keeps time on the emulated clock, in every backend alike; the device
// only sounds the tones, each queued as the program starts it.
std::uint64_t WindowBackend::queueTone(double frequency_hz, double duration_s) {
    clockSchedule_.pending(now_s());  // forgets the finished ones
    if (audioDevice_ != 0) {
        std::lock_guard lock(audioMutex_);
        voice_->queue(frequency_hz, duration_s);
    }
    return clockSchedule_.queue(frequency_hz, duration_s, now_s());
}

bool WindowBackend::toneDone(std::uint64_t tone) { return clockSchedule_.done(tone, now_s()); }

int WindowBackend::tonesPending() { return clockSchedule_.pending(now_s()); }

void WindowBackend::waitTone(std::uint64_t tone) {
    clock_.waitUntil(clockSchedule_.endOf(tone));
    pace();
}

}  // namespace zarvoni
