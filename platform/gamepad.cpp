/*
 * Turns one pad button into the host inputs it stands for, chosen by the screen context last set.
 * The list may hold two inputs, when a digit is replaced, or none. A press also updates the digit
 * wheel, so the order of presses matters.
 */
#include "platform/gamepad.h"

#include "platform/named_keys.h"

namespace zarvoni {

namespace {

using HostInput = PacedBackend::HostInput;

HostInput key(std::string_view name) {
    HostInput in;
    // The name must be in the key table, since the result is dereferenced unchecked.
    const NamedKey& k = *namedKey(name);
    in.ascii = k.ascii;
    in.scan = k.scan;
    return in;
}

HostInput text(char32_t c) {
    HostInput in;
    in.kind = HostInput::Kind::text;
    in.unicode = c;
    return in;
}

}  // namespace

std::vector<HostInput> GamepadKeys::press(PadButton button) {
    bool field = context_ == InputContext::numberField;
    bool question = context_ == InputContext::yesNo;
    // kept on purpose: NOT-BUGS.md, «A gamepad types digits with its D-pad»
    if (field && (button == PadButton::up || button == PadButton::down)) {
        std::vector<HostInput> keys;
        // No pad digit to replace yet: either direction types 0 and erases nothing.
        if (wheel_ < 0) wheel_ = 0;
        else {
            keys.push_back(key("backspace"));
            // Adding 9 modulo 10 steps down without going negative: 0 becomes 9.
            wheel_ = (wheel_ + (button == PadButton::up ? 1 : 9)) % 10;
        }
        keys.push_back(text(static_cast<char32_t>('0' + wheel_)));
        return keys;
    }
    // Any other button lets go of the digit, so the next up or down won't erase it.
    wheel_ = -1;
    switch (button) {
        case PadButton::a: return {key("enter")};
        case PadButton::b: return {key("esc")};
        // kept on purpose: NOT-BUGS.md, «A gamepad types digits with its D-pad»
        case PadButton::x: return {text(static_cast<char32_t>(question ? answers_.yes : 'i'))};
        case PadButton::y: return {text(static_cast<char32_t>(question ? answers_.no : 'o'))};
        case PadButton::leftShoulder: return {text('p')};
        case PadButton::rightShoulder: return {text('u')};
        case PadButton::leftTrigger: return {text(' ')};
        case PadButton::rightTrigger: return {text('.')};
        case PadButton::start: return {key("f1")};
        case PadButton::back: return {key("f2")};
        case PadButton::up: return {key("up")};
        case PadButton::down: return {key("down")};
        case PadButton::left: return {key(field ? "backspace" : "left")};
        // In a field the reset above is the whole effect: after 5, right then up leaves 50.
        case PadButton::right: return field ? std::vector<HostInput>{} : std::vector<HostInput>{key("right")};
    }
    return {};
}

}  // namespace zarvoni
