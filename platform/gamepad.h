// One mapping of a standard gamepad onto the keys the program takes, for the window (SDL's
// game controllers) and the page (the browser's standard Gamepad layout) alike:
//
//   A Enter          B Esc            X I (yes at a yes/no)  Y O (no at a yes/no)
//   LB P             RB U             LT Space              RT .
//   Start F1         Back F2          D-pad ↑ ↓ ← →
//
// In a number field the D-pad types: ↑ and ↓ turn the digit last typed by the pad (a new one
// starts at 0), → starts a new digit, ← is Backspace.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input_context.h"
#include "platform/paced_backend.h"

namespace zarvoni {

enum class PadButton : std::uint8_t {
    a,
    b,
    x,
    y,
    leftShoulder,
    rightShoulder,
    leftTrigger,
    rightTrigger,
    start,
    back,
    up,
    down,
    left,
    right,
};

class GamepadKeys {
public:
    using HostInput = PacedBackend::HostInput;
    // The screen in front of the player changed: the pad's digit wheel starts anew.
    void context(InputContext context, AnswerKeys answers = {}) {
        context_ = context;
        answers_ = answers;
        wheel_ = -1;
    }
    // The keys a press gives on the screen in front of the player.
    std::vector<HostInput> press(PadButton button);

private:
    InputContext context_ = InputContext::none;
    AnswerKeys answers_;
    int wheel_ = -1;  // the digit the pad typed last in a number field, or -1
};

}  // namespace zarvoni
