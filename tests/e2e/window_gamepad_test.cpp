// The window's game controllers, with SDL's virtual joystick as the pad: one plugged in
// before the window opens and one plugged in while it runs; each press must reach the PC as
// the mapping's key (platform/gamepad.h), the triggers as axes past half way. No display is
// needed: SDL's offscreen video driver and dummy audio.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "apps/window/window_backend.h"
#include "platform/pc.h"

namespace zarvoni {
namespace {

class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Zarvoni test pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    }
    bool ok() const { return joystick_ != nullptr; }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void axis(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value));
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

class WindowGamepad : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The offscreen window never has the focus, without which SDL drops a pad's events.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }

    // The keys the PC has after the host's events have been taken, as "ascii/scan" words.
    static std::string keysAfterPump(Pc& pc) {
        for (int i = 0; i < 3; ++i) pc.pump();
        std::string keys;
        std::uint8_t ascii = 0, scan = 0;
        while (pc.takeKey(ascii, scan)) {
            if (!keys.empty()) keys += ' ';
            keys += std::to_string(ascii) + "/" + std::to_string(scan);
        }
        return keys;
    }
    static std::string press(Pc& pc, VirtualPad& pad, SDL_GameControllerButton b) {
        pad.button(b, true);
        std::string keys = keysAfterPump(pc);
        pad.button(b, false);
        keysAfterPump(pc);
        return keys;
    }
};

TEST_F(WindowGamepad, PressesOfAPadPluggedInBeforeAndOneWhileRunning) {
    VirtualPad before;
    ASSERT_TRUE(before.ok()) << SDL_GetError();
    WindowOptions options;
    options.volume_percent = 0;
    std::unique_ptr<WindowBackend> backend;
    try {
        backend = std::make_unique<WindowBackend>(options);
    } catch (const WindowUnavailable& e) {
        GTEST_SKIP() << "no window: " << e.what();
    }
    Pc pc(*backend);
    PcScope scope(pc);
    keysAfterPump(pc);  // the controllers there at the start are opened

    backend->inputContext(InputContext::lowerGame, {});
    EXPECT_EQ(press(pc, before, SDL_CONTROLLER_BUTTON_A), "13/28");                         // Enter
    EXPECT_EQ(press(pc, before, SDL_CONTROLLER_BUTTON_B), "27/1");                          // Esc
    EXPECT_EQ(press(pc, before, SDL_CONTROLLER_BUTTON_X).substr(0, 4), "105/");             // i
    EXPECT_EQ(press(pc, before, SDL_CONTROLLER_BUTTON_LEFTSHOULDER).substr(0, 4), "112/");  // p
    EXPECT_EQ(press(pc, before, SDL_CONTROLLER_BUTTON_START), "0/59");                      // F1
    EXPECT_EQ(press(pc, before, SDL_CONTROLLER_BUTTON_DPAD_DOWN), "0/80");

    VirtualPad plugged;
    ASSERT_TRUE(plugged.ok()) << SDL_GetError();
    keysAfterPump(pc);
    backend->inputContext(InputContext::gamble, {});
    // A trigger presses once past half way, and again only after it was let go. (A virtual
    // pad's raw axis runs from -32768, the trigger at rest, to 32767.)
    plugged.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000);
    EXPECT_EQ(keysAfterPump(pc).substr(0, 3), "46/");  // "."
    plugged.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 12000);
    EXPECT_EQ(keysAfterPump(pc), "");
    plugged.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    EXPECT_EQ(keysAfterPump(pc), "");
    plugged.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    keysAfterPump(pc);
    plugged.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    EXPECT_EQ(keysAfterPump(pc).substr(0, 3), "46/");
    EXPECT_EQ(press(pc, plugged, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER).substr(0, 4), "117/");  // u

    backend->inputContext(InputContext::numberField, {});
    EXPECT_EQ(press(pc, plugged, SDL_CONTROLLER_BUTTON_DPAD_UP).substr(0, 3), "48/");       // 0
    EXPECT_EQ(press(pc, plugged, SDL_CONTROLLER_BUTTON_DPAD_UP).substr(0, 8), "8/14 49/");  // Backspace, 1
}

}  // namespace
}  // namespace zarvoni
