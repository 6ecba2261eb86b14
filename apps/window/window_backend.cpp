#include "apps/window/window_backend.h"
#include "apps/window/window_icon.h"
#include "apps/window/window_manager.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/cp737.h"
#include "platform/errors.h"
#include "platform/named_keys.h"
#include "platform/png_writer.h"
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
// clang-format off
constexpr KeyCode kKeys[] = {
    {SDLK_RETURN, "enter"}, {SDLK_KP_ENTER, "enter"}, {SDLK_ESCAPE, "esc"},        {SDLK_BACKSPACE, "backspace"},
    {SDLK_TAB, "tab"},      {SDLK_UP, "up"},          {SDLK_DOWN, "down"},         {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},  {SDLK_HOME, "home"},      {SDLK_END, "end"},           {SDLK_INSERT, "insert"},
    {SDLK_DELETE, "delete"}, {SDLK_PAGEUP, "pageup"}, {SDLK_PAGEDOWN, "pagedown"}, {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},        {SDLK_F3, "f3"},          {SDLK_F4, "f4"},             {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},        {SDLK_F7, "f7"},          {SDLK_F8, "f8"},             {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},
};
// clang-format on
// The keypad with Num Lock off is the cursor block; with it on it types digits (as text).
// clang-format off
constexpr KeyCode kKeypadKeys[] = {
    {SDLK_KP_8, "up"},  {SDLK_KP_2, "down"}, {SDLK_KP_4, "left"},      {SDLK_KP_6, "right"},  {SDLK_KP_7, "home"},
    {SDLK_KP_1, "end"}, {SDLK_KP_0, "insert"}, {SDLK_KP_PERIOD, "delete"}, {SDLK_KP_9, "pageup"}, {SDLK_KP_3, "pagedown"},
};
// clang-format on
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
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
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
void WindowBackend::SdlDeleter::operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }

// Whole milliseconds, as a recording writes it: the ticks of a replay fall where they fell here.
WindowBackend::WindowBackend(const WindowOptions& settings)
    : start_(std::chrono::steady_clock::now()),
      timeOfDayAtStart_s_(std::floor(localSecondsSinceMidnight() * 1000.0) / 1000.0) {
    // Ctrl+C must reach the program as a request, not as SDL's own quit handling.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw WindowUnavailable(SDL_GetError());
    // Without game controllers (no joystick support here) the game plays on from the keyboard.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "zarvoni: no game controllers: %s\n", SDL_GetError());
    fullScreen_ = settings.fullScreen;
    scaling_ = settings.scaling;
    volume_percent_ = std::clamp(settings.volume_percent, 0, 100);
    WindowOptions wanted = settings;
    wanted.width = std::max(settings.width, kMinWidth);
    wanted.height = std::max(settings.height, kMinHeight);
    std::vector<DisplayArea> displays;
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        SDL_Rect b{}, u{};
        if (SDL_GetDisplayBounds(d, &b) != 0) continue;
        if (SDL_GetDisplayUsableBounds(d, &u) != 0) u = b;
        displays.push_back({{b.x, b.y, b.w, b.h}, {u.x, u.y, u.w, u.h}});
    }
    WindowOptions placed = placedOnDisplays(wanted, displays);
    int width = placed.width, height = placed.height;
    std::optional<int> x = placed.x, y = placed.y;
    window_.reset(SDL_CreateWindow(
        "Zarvoni", x.value_or(SDL_WINDOWPOS_CENTERED), y.value_or(SDL_WINDOWPOS_CENTERED), width, height,
        // Full screen is shown once it is known who carries it out.
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullScreen_ ? SDL_WINDOW_HIDDEN : 0)));
    if (!window_) {
        std::string why = SDL_GetError();
        SDL_Quit();
        throw WindowUnavailable(why);
    }
    SDL_SetWindowMinimumSize(window_.get(), kMinWidth, kMinHeight);
    showWindowIcon(window_.get());
    windowManaged_ = windowManagerRuns(window_.get());
    windowedWidth_ = width;
    windowedHeight_ = height;
    windowedX_ = x;
    windowedY_ = y;
    // A renderer on a GPU presents at the display's refresh. OpenGL drawn by the CPU (no
    // GPU, a virtual machine, a remote or virtual display) costs far more per frame than
    // scaling the picture here into the window's surface, only where it changed. A renderer
    // named in SDL_RENDER_DRIVER is used as it is, "software" meaning the window's surface.
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool askedSoftware = asked && std::strcmp(asked, "software") == 0;
    if (!askedSoftware)
        renderer_.reset(SDL_CreateRenderer(
            window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE));
    SDL_RendererInfo info{};
    if (renderer_) SDL_GetRendererInfo(renderer_.get(), &info);
    bool software = !renderer_ || (info.flags & SDL_RENDERER_SOFTWARE) || (!asked && openGlIsSoftware(renderer_.get()));
    if (software) {
        renderer_.reset();
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        surfacePath_ = SDL_GetWindowSurface(window_.get()) != nullptr;
        if (!surfacePath_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    }
    if (!renderer_ && !surfacePath_) {
        std::string why = SDL_GetError();
        window_.reset();
        SDL_Quit();
        throw WindowUnavailable(why);
    }
    if (renderer_) {
        SDL_GetRendererInfo(renderer_.get(), &info);
        sharpUsable_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    if (vsync_) {
        // Frames go out at the display's rate; the program's steps keep their 70 Hz.
        SDL_DisplayMode mode{};
        int display = SDL_GetWindowDisplayIndex(window_.get());
        if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
            presentPeriod_s_ = 1.0 / mode.refresh_rate;
        else presentPeriod_s_ = 1.0 / 60;
    }
    // After the renderer, which may make the window anew at its first place.
    if (fullScreen_) {
        showFullScreen();
        SDL_ShowWindow(window_.get());
    }
    SDL_StartTextInput();
    installInterruptHandlers();
    noteWindowedGeometry();
    openAudio();
}

WindowOptions WindowBackend::options() const {
    WindowOptions o;
    o.fullScreen = fullScreen_;
    o.width = windowedWidth_;
    o.height = windowedHeight_;
    o.x = windowedX_;
    o.y = windowedY_;
    o.volume_percent = volume_percent_;
    o.scaling = scaling_;
    return o;
}

void WindowBackend::noteWindowedGeometry() {
    Uint32 flags = SDL_GetWindowFlags(window_.get());
    if (fullScreen_ ||
        (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)))
        return;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    SDL_GetWindowPosition(window_.get(), &x, &y);
    if (w > 0 && h > 0) {
        windowedWidth_ = w;
        windowedHeight_ = h;
    }
    windowedX_ = x;
    windowedY_ = y;
}

void WindowBackend::showFullScreen() {
    SDL_Window* w = window_.get();
    forcePresent_ = true;
    if (windowManaged_) {
        SDL_SetWindowFullscreen(w, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    // No window manager to carry it out: the window itself covers its display, unframed.
    if (fullScreen_) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &bounds) != 0) return;
        SDL_SetWindowBordered(w, SDL_FALSE);
        SDL_SetWindowPosition(w, bounds.x, bounds.y);
        SDL_SetWindowSize(w, bounds.w, bounds.h);
    } else {
        SDL_SetWindowBordered(w, SDL_TRUE);
        SDL_SetWindowSize(w, windowedWidth_, windowedHeight_);
        SDL_SetWindowPosition(w, windowedX_.value_or(SDL_WINDOWPOS_CENTERED),
                              windowedY_.value_or(SDL_WINDOWPOS_CENTERED));
    }
}

void WindowBackend::noteInTitle(const std::string& note, double seconds) {
    std::string title = "Zarvoni - " + note;
    SDL_SetWindowTitle(window_.get(), title.c_str());
    titleRestore_s_ = displayNow_s() + seconds;
}

void WindowBackend::changeVolume(int step_percent) {
    volume_percent_ = std::clamp(volume_percent_ + step_percent, 0, 100);
    if (audioDevice_ != 0) {
        std::lock_guard lock(audioMutex_);
        voice_->setVolume(volume_percent_);
    }
    noteInTitle("volume " + std::to_string(volume_percent_) + " %" + (audioDevice_ != 0 ? "" : " (no sound device)"),
                2.0);
}

void WindowBackend::takeScreenshot() {
    if (!pc_) return;
    auto frameNumber = static_cast<std::int64_t>(std::floor(displayNow_s() * kFrameHz));
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    pc_->render(rgb, w, h, (frameNumber / 16) % 2 == 0, (frameNumber / 8) % 2 == 0);
    std::string message;
    std::string folder = picturesDirectory([](const char* name) -> const char* { return std::getenv(name); });
    std::string path =
        folder.empty() ? "" : reserveScreenshotName(folder, static_cast<long long>(std::time(nullptr)), message);
    if (folder.empty()) message = "no home folder";
    // As the screen shows it, at 4:3, not the emulated screen's own raw pixels.
    rgb = atFourToThree(rgb, w, h, scaling_ == Scaling::smooth);
    if (!path.empty()) {
        if (std::string why = writePng(path, rgb, w, h); !why.empty()) {
            unlink(path.c_str());
            message = "cannot write " + path + " (" + why + ")";
            path.clear();
        }
    }
    noteInTitle(path.empty() ? "no screenshot: " + message : "screenshot saved as " + path, 5.0);
}

WindowBackend::~WindowBackend() {
    closeAudio();
    restoreInterruptHandlers();
    SDL_StopTextInput();
    controllers_.clear();
    sharp_.reset();
    picture_.reset();
    renderer_.reset();
    window_.reset();
    SDL_Quit();
}

double WindowBackend::hostNow_s() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// ---- events ------------------------------------------------------------------------------

void WindowBackend::handleEvents(int timeout_ms) {
    SDL_Event e;
    if (timeout_ms > 0 && SDL_WaitEventTimeout(&e, timeout_ms)) handleEvent(e);
    while (SDL_PollEvent(&e)) handleEvent(e);
    if (displayNow_s() >= titleRestore_s_) {
        SDL_SetWindowTitle(window_.get(), "Zarvoni");
        titleRestore_s_ = HUGE_VAL;
    }
    if (interruptRequested && !quitPending_) requestQuit();
    if (demoOver_ && !quitPending_ && demoOver_(now_s())) {
        demoRanOut_ = true;
        requestQuit();
    }
}

void WindowBackend::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: requestQuit(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                forcePresent_ = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED)
                noteWindowedGeometry();
            break;
        case SDL_KEYDOWN: handleKey(e); break;
        case SDL_KEYUP:
            if (e.key.keysym.scancode == windowKey_) windowKey_ = SDL_SCANCODE_UNKNOWN;
            break;
        case SDL_TEXTINPUT: {
            // SDL sends a key's text after its key event even for a key the window took
            // for itself (Ctrl+Plus types "+"): while that key is down its text is the
            // window's too, not the program's.
            if (windowKey_ != SDL_SCANCODE_UNKNOWN) break;
            if (demo_) return requestQuit();
            const char* s = e.text.text;
            std::size_t n = std::strlen(s);
            HostInput in;
            in.kind = HostInput::Kind::text;
            for (std::size_t i = 0; i < n;) {
                in.unicode = cp737detail::decodeUtf8(s, n, i);
                queueInput(in);
            }
            break;
        }
        case SDL_MOUSEMOTION: handleMouseMotion(e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int bit = e.button.button == SDL_BUTTON_LEFT     ? 1
                      : e.button.button == SDL_BUTTON_RIGHT  ? 2
                      : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                             : 0;
            if (demo_) {
                if (e.type == SDL_MOUSEBUTTONDOWN) requestQuit();
                return;
            }
            if (e.type == SDL_MOUSEBUTTONDOWN) mouseButtons_ |= bit;
            else mouseButtons_ &= ~bit;
            handleMouseMotion(e.button.x, e.button.y);
            HostInput in;
            in.kind = HostInput::Kind::buttons;
            in.buttons = mouseButtons_;
            queueInput(in);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION: handleController(e); break;
        case SDL_AUDIODEVICEREMOVED:
            // The tones keep their time on the clock; only the sound is gone.
            if (!e.adevice.iscapture && e.adevice.which == audioDevice_) closeAudio();
            break;
        default: break;
    }
}

void WindowBackend::handleController(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
            for (const Controller& c : controllers_)
                if (c.instance == id) return;  // the ones there at the start come once more
            if (SDL_GameController* opened = SDL_GameControllerOpen(e.cdevice.which)) {
                Controller c;
                c.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(opened));
                c.controller.reset(opened);
                controllers_.push_back(std::move(c));
            }
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            std::erase_if(controllers_, [&](const Controller& c) { return c.instance == e.cdevice.which; });
            break;
        case SDL_CONTROLLERBUTTONDOWN: {
            static constexpr std::pair<int, PadButton> kButtons[] = {
                {SDL_CONTROLLER_BUTTON_A, PadButton::a},
                {SDL_CONTROLLER_BUTTON_B, PadButton::b},
                {SDL_CONTROLLER_BUTTON_X, PadButton::x},
                {SDL_CONTROLLER_BUTTON_Y, PadButton::y},
                {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::leftShoulder},
                {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::rightShoulder},
                {SDL_CONTROLLER_BUTTON_START, PadButton::start},
                {SDL_CONTROLLER_BUTTON_BACK, PadButton::back},
                {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::up},
                {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::down},
                {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::left},
                {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::right},
            };
            for (const auto& [sdl, button] : kButtons)
                if (e.cbutton.button == sdl) padPressed(button);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERLEFT && e.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                break;
            for (Controller& c : controllers_) {
                if (c.instance != e.caxis.which) continue;
                bool left = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
                bool& held = left ? c.leftTrigger : c.rightTrigger;
                // Past half way is a press; back under a quarter lets it go, so a trigger
                // that shakes at the middle presses once.
                if (!held && e.caxis.value > 16384) {
                    held = true;
                    padPressed(left ? PadButton::leftTrigger : PadButton::rightTrigger);
                } else if (held && e.caxis.value < 8192) {
                    held = false;
                }
            }
            break;
        }
        default: break;
    }
}

void WindowBackend::padPressed(PadButton button) {
    if (demo_) return requestQuit();
    for (const HostInput& in : pad_.press(button)) queueInput(in);
}

void WindowBackend::handleKey(const SDL_Event& e) {
    SDL_Keycode key = e.key.keysym.sym;
    std::uint16_t mod = e.key.keysym.mod;
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
        windowKey_ = e.key.keysym.scancode;
        if (!e.key.repeat) {
            noteWindowedGeometry();
            fullScreen_ = !fullScreen_;
            showFullScreen();
        }
        return;
    }
    // The port's own keys, which the game does not use.
    // kept on purpose: NOT-BUGS.md, «The window's own options live apart from ZARVONI.CFG»
    if (mod & KMOD_CTRL) {
        bool louder = key == SDLK_PLUS || key == SDLK_EQUALS || key == SDLK_KP_PLUS;
        if (louder || key == SDLK_MINUS || key == SDLK_KP_MINUS) {
            windowKey_ = e.key.keysym.scancode;
            return changeVolume(louder ? kVolumeStep_percent : -kVolumeStep_percent);
        }
    }
    // kept on purpose: NOT-BUGS.md, «The window's own options live apart from ZARVONI.CFG»
    if (key == SDLK_PRINTSCREEN) {
        windowKey_ = e.key.keysym.scancode;
        if (!e.key.repeat) takeScreenshot();
        return;
    }
    // Everything that types a character arrives as text input instead, so a key press is
    // never delivered twice.
    auto press = [this](const KeyCode& k) {
        if (demo_) return requestQuit();
        const NamedKey& n = *namedKey(k.name);
        HostInput in;
        in.ascii = n.ascii;
        in.scan = n.scan;
        queueInput(in);
    };
    for (const auto& k : kKeys)
        if (k.key == key) return press(k);
    if (!(mod & KMOD_NUM))
        for (const auto& k : kKeypadKeys)
            if (k.key == key) return press(k);
}

void WindowBackend::handleMouseMotion(int x_window, int y_window) {
    int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
    SDL_GetWindowSize(window_.get(), &windowW, &windowH);
    outputSize(outputW, outputH);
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
    if (demo_) return;
    HostInput in;
    in.kind = HostInput::Kind::pointer;
    in.x = (x - r.x) / std::max(1, r.w);
    in.y = (y - r.y) / std::max(1, r.h);
    queueInput(in);
}

void WindowBackend::requestQuit() {
    if (quitPending_) return;
    quitPending_ = true;
    // The window goes at once; the program still runs its normal exit unseen.
    SDL_HideWindow(window_.get());
}

// ---- the picture -------------------------------------------------------------------------

void WindowBackend::present(bool force) {
    if (!pc_) return;
    bool whole = force || forcePresent_;
    PixelArea changed{};
    if (shown_.refresh(*pc_, displayNow_s())) {
        int w = shown_.width(), h = shown_.height();
        if (w != pictureWidth_ || h != pictureHeight_) whole = true;
        changed = updatePixels(shown_.rgb(), w, h, shown_.changedArea());
    }
    // Nothing presented when nothing changed on the screen.
    if (!whole && changed.empty()) return;
    forcePresent_ = false;
    if (surfacePath_) drawToSurface(changed, whole);
    else drawWithRenderer(changed, whole);
}

PixelArea WindowBackend::updatePixels(const std::vector<std::uint8_t>& rgb, int width, int height, PixelArea mayHave) {
    std::size_t count = static_cast<std::size_t>(width) * height;
    bool fresh = width != pictureWidth_ || height != pictureHeight_ || pixels_.size() != count;
    if (fresh) {
        pixels_.assign(count, 0);
        pictureWidth_ = width;
        pictureHeight_ = height;
    }
    // Packs and compares in one pass: the rows and the columns that did change.
    if (fresh) mayHave = {0, 0, width, height};
    const int firstRow = std::max(mayHave.y, 0), endRow = std::min(mayHave.y + mayHave.height, height);
    const int firstColumn = std::max(mayHave.x, 0), endColumn = std::min(mayHave.x + mayHave.width, width);
    int top = height, bottom = -1, left = width, right = -1;
    for (int y = firstRow; y < endRow; ++y) {
        std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width;
        const std::uint8_t* in = rgb.data() + (static_cast<std::size_t>(y) * width + firstColumn) * 3;
        int first = -1, last = -1;
        for (int x = firstColumn; x < endColumn; ++x, in += 3) {
            std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
            if (v == row[x] && !fresh) continue;
            row[x] = v;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

void WindowBackend::outputSize(int& width, int& height) {
    width = height = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
    else SDL_GetWindowSizeInPixels(window_.get(), &width, &height);
}

void WindowBackend::drawToSurface(const PixelArea& changed, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface || pixels_.empty()) return;
    SDL_Rect r = letterbox(surface->w, surface->h);
    if (surface->w != surfaceWidth_ || surface->h != surfaceHeight_ || PixelArea{r.x, r.y, r.w, r.h} != surfaceTarget_)
        whole = true;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    surfaceTarget_ = {r.x, r.y, r.w, r.h};
    scaler_.configure(pictureWidth_, pictureHeight_, r.w, r.h, scaling_ == Scaling::smooth);
    SharpScaler::Span xs{0, r.w}, ys{0, r.h};
    if (!whole) {
        xs = scaler_.targetColumns({changed.x, changed.x + changed.width});
        ys = scaler_.targetRows({changed.y, changed.y + changed.height});
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    auto* base = static_cast<std::uint8_t*>(surface->pixels);
    Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        // The X server's own layout: scaled straight into the surface.
        auto* target = reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(r.y) * surface->pitch) + r.x;
        scaler_.scale(pixels_.data(), target, surface->pitch / 4, xs, ys);
    } else if (xs.end > xs.first && ys.end > ys.first) {
        // Any other layout: scaled into 0x00RRGGBB first, then converted.
        int w = xs.end - xs.first, h = ys.end - ys.first;
        converted_.resize(static_cast<std::size_t>(w) * h);
        std::uint32_t* scratch = converted_.data() - static_cast<std::ptrdiff_t>(ys.first) * w - xs.first;
        scaler_.scale(pixels_.data(), scratch, w, xs, ys);
        std::uint8_t* dst = base + static_cast<std::ptrdiff_t>(r.y + ys.first) * surface->pitch +
                            static_cast<std::ptrdiff_t>(r.x + xs.first) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, converted_.data(), w * 4, format, dst, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_Rect sent = whole ? SDL_Rect{0, 0, surface->w, surface->h}
                          : SDL_Rect{r.x + xs.first, r.y + ys.first, xs.end - xs.first, ys.end - ys.first};
    if (sent.w > 0 && sent.h > 0) SDL_UpdateWindowSurfaceRects(window_.get(), &sent, 1);
}

void WindowBackend::drawWithRenderer(const PixelArea& changed, bool whole) {
    SDL_Renderer* r = renderer_.get();
    if (!picture_ || whole) {
        int w = 0, h = 0;
        if (picture_) SDL_QueryTexture(picture_.get(), nullptr, nullptr, &w, &h);
        if (!picture_ || w != pictureWidth_ || h != pictureHeight_) {
            // 32-bit pixels: the renderers' own format, so no conversion at every blit.
            picture_.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pictureWidth_,
                                             pictureHeight_));
            if (!picture_) return;
            SDL_SetTextureScaleMode(picture_.get(), sharpUsable_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            sharp_.reset();
        }
        SDL_UpdateTexture(picture_.get(), nullptr, pixels_.data(), pictureWidth_ * 4);
    } else if (!changed.empty()) {
        SDL_Rect area{changed.x, changed.y, changed.width, changed.height};
        SDL_UpdateTexture(picture_.get(), &area,
                          pixels_.data() + static_cast<std::size_t>(changed.y) * pictureWidth_ + changed.x,
                          pictureWidth_ * 4);
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    int outputW = 0, outputH = 0;
    SDL_GetRendererOutputSize(r, &outputW, &outputH);
    SDL_Rect target = letterbox(outputW, outputH);
    // Sharp scaling: enlarge by whole factors without smoothing, then bring the result to
    // the window's size smoothly, so cells stay crisp and evenly sized at any size.
    int kx = std::max(1, (target.w + pictureWidth_ - 1) / std::max(1, pictureWidth_));
    int ky = std::max(1, (target.h + pictureHeight_ - 1) / std::max(1, pictureHeight_));
    bool sharp = sharpUsable_ && scaling_ == Scaling::sharp;
    SDL_SetTextureScaleMode(picture_.get(), sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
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

double WindowBackend::nextWake_s() {
    if (!pc_) return nextPresent_s_;
    double t = displayNow_s();
    // A picture not shown yet goes out at the next present; a blink at its next turn.
    double picture = forcePresent_ || shown_.stale(*pc_, t) ? nextPresent_s_ : shown_.nextTurn_s(t);
    return std::min(picture, titleRestore_s_);
}

void WindowBackend::takeInput() { handleEvents(0); }

void WindowBackend::sleepFor(double seconds, Sleep kind) {
    pauseAudioIfQuiet();
    if (kind == Sleep::keyWait) {
        handleEvents(std::max(1, static_cast<int>(std::ceil(seconds * 1000.0))));
    } else if (seconds > 0.002) {
        // Leave the last millisecond to a finer sleep than the event wait's.
        handleEvents(static_cast<int>((seconds - 0.001) * 1000.0));
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

void WindowBackend::showFrame() { present(false); }

// ---- the speaker -------------------------------------------------------------------------

void WindowBackend::openAudio() {
    // The sound libraries underneath (ALSA, PulseAudio) write their own complaints to the
    // terminal when there is no sound card; the player gets one line of ours instead.
    struct QuietStderr {
        int saved = -1;
        QuietStderr() {
            std::fflush(stderr);
            int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (null < 0) return;
            saved = dup(2);
            dup2(null, 2);
            close(null);
        }
        ~QuietStderr() {
            if (saved < 0) return;
            std::fflush(stderr);
            dup2(saved, 2);
            close(saved);
        }
    };
    auto silent = [](const std::string& why) {
        std::fprintf(stderr, "zarvoni: no sound (%s); the game plays on in silence\n", why.c_str());
    };
    const char* asked = SDL_getenv("SDL_AUDIODRIVER");
    std::string why;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) why = SDL_GetError();
    }
    if (!why.empty()) return silent(why.empty() ? "no audio device" : why);
    const char* driver = SDL_GetCurrentAudioDriver();
    // The dummy driver plays to nobody: keep time on the clock instead (asked for by name,
    // it needs no word).
    if (!driver || std::strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (!asked || std::strcmp(asked, "dummy") != 0) silent("no audio device");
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
    SDL_AudioDeviceID device = 0;
    {
        QuietStderr quiet;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device == 0) why = SDL_GetError();
    }
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return silent(why.empty() ? "no audio device" : why);
    }
    {
        std::lock_guard lock(audioMutex_);
        voice_ = std::make_unique<SpeakerVoice>(have.freq);
        voice_->setVolume(volume_percent_);
        chunk_ = have.samples > 0 ? have.samples : kAudioChunk;
        audioRate_hz_ = have.freq;
    }
    audioPause_.emplace(have.freq);
    audioDevice_ = device;
    SDL_PauseAudioDevice(device, 0);
}

void WindowBackend::closeAudio() {
    if (audioDevice_ == 0) return;
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
    audioPause_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void WindowBackend::audioCallback(void* self, std::uint8_t* stream, int length) {
    static_cast<WindowBackend*>(self)->renderAudio(reinterpret_cast<float*>(stream),
                                                   length / static_cast<int>(sizeof(float)));
}

void WindowBackend::renderAudio(float* out, int count) {
    std::lock_guard lock(audioMutex_);
    voice_->render(out, count);
    rendered_.store(voice_->position());
}

void WindowBackend::pauseAudioIfQuiet() {
    if (audioDevice_ != 0 && audioPause_->quietCheck(rendered_.load())) SDL_PauseAudioDevice(audioDevice_, 1);
}

void WindowBackend::soundTone(double frequency_hz, double duration_s) {
    if (audioDevice_ == 0) return;
    std::int64_t end = 0;
    {
        std::lock_guard lock(audioMutex_);
        end = voice_->queue(frequency_hz, duration_s);
    }
    // The voice's timeline waited with the device: the tone starts at its next buffer, as it
    // would on a device that ran on in silence.
    if (audioPause_->toneQueued(end)) SDL_PauseAudioDevice(audioDevice_, 0);
}

double WindowBackend::soundLead_s() { return audioDevice_ != 0 ? static_cast<double>(chunk_) / audioRate_hz_ : 0.0; }

}  // namespace zarvoni
