/*
 * Presses pad buttons on different screens and checks which keys the program would get.
 * GamepadKeys holds the current screen and the answer keys of a question, set through context(),
 * and press() turns a button into a list of keys. The tests compare that list as words made by
 * spelled(). In a number field the pad also remembers whether the last digit is its own, so there
 * the result depends on the presses before, and a change of screen ends that.
 */
#include "platform/gamepad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/named_keys.h"

namespace zarvoni {
namespace {

// The keys as words: a named key by its name, typed text as the character.
std::string spelled(const std::vector<GamepadKeys::HostInput>& keys) {
    std::string out;
    for (const auto& in : keys) {
        // The blank separates two inputs, so "backspace 1" is two of them. It is put only after a
        // first word, so a result of " " alone is the typed space.
        if (!out.empty()) out += ' ';
        if (in.kind == GamepadKeys::HostInput::Kind::text) {
            out += static_cast<char>(in.unicode);
            continue;
        }
        // Both codes must match, since keys without a character share the ascii value 0 and differ
        // only in their scan code.
        for (const NamedKey& k : kNamedKeys)
            if (k.ascii == in.ascii && k.scan == in.scan) out += std::string(k.name);
    }
    return out;
}

// An empty string in keys means that the button gives nothing on that screen.
struct Press {
    InputContext context;
    PadButton button;
    const char* keys;
};

TEST(Gamepad, EachButtonGivesItsKeyOnEachScreen) {
    const Press cases[] = {
        {InputContext::lowerGame, PadButton::a, "enter"},
        {InputContext::lowerGame, PadButton::b, "esc"},
        {InputContext::lowerGame, PadButton::x, "i"},
        {InputContext::lowerGame, PadButton::y, "o"},
        {InputContext::lowerGame, PadButton::leftShoulder, "p"},
        {InputContext::lowerGame, PadButton::leftTrigger, " "},
        {InputContext::gamble, PadButton::rightTrigger, "."},
        {InputContext::gamble, PadButton::rightShoulder, "u"},
        {InputContext::gamble, PadButton::x, "i"},
        {InputContext::upperGame, PadButton::leftTrigger, " "},
        {InputContext::menu, PadButton::up, "up"},
        {InputContext::menu, PadButton::down, "down"},
        {InputContext::menu, PadButton::start, "f1"},
        {InputContext::menu, PadButton::back, "f2"},
        {InputContext::messageBox, PadButton::right, "right"},
        {InputContext::messageBox, PadButton::left, "left"},
        // The yes/no question: X is its yes, Y its no.
        {InputContext::yesNo, PadButton::x, "n"},
        {InputContext::yesNo, PadButton::y, "o"},
        {InputContext::numberField, PadButton::left, "backspace"},
        {InputContext::numberField, PadButton::right, ""},
        {InputContext::numberField, PadButton::a, "enter"},
    };
    for (const Press& p : cases) {
        // A new pad for each case, so that no digit or screen is carried over from the one before.
        GamepadKeys pad;
        pad.context(p.context, AnswerKeys{'n', 'o'});
        EXPECT_EQ(spelled(pad.press(p.button)), p.keys)
            << "context " << static_cast<int>(p.context) << ", button " << static_cast<int>(p.button);
    }
}

TEST(Gamepad, AQuestionsAnswersAreItsLanguagesKeys) {
    GamepadKeys pad;
    pad.context(InputContext::yesNo, AnswerKeys{'y', 'n'});  // English: Y yes, N no
    EXPECT_EQ(spelled(pad.press(PadButton::x)), "y");
    EXPECT_EQ(spelled(pad.press(PadButton::y)), "n");
    // The answer keys apply only to a question: with the same pair set, X in the lower game still
    // gives its own key.
    pad.context(InputContext::lowerGame, AnswerKeys{'y', 'n'});
    EXPECT_EQ(spelled(pad.press(PadButton::x)), "i");
}

TEST(Gamepad, TheDpadTypesDigitsInANumberField) {
    GamepadKeys pad;
    pad.context(InputContext::numberField);
    // A new digit starts at 0; up and down turn it, wrapping round; → starts the next one.
    EXPECT_EQ(spelled(pad.press(PadButton::up)), "0");
    // The 0 already stands in the field, so turning it means deleting it and typing the next
    // digit.
    EXPECT_EQ(spelled(pad.press(PadButton::up)), "backspace 1");
    EXPECT_EQ(spelled(pad.press(PadButton::down)), "backspace 0");
    // Below 0 comes 9.
    EXPECT_EQ(spelled(pad.press(PadButton::down)), "backspace 9");
    // This press sends no key but ends the current digit, so the next one is typed without a
    // backspace and leaves the finished digit alone.
    EXPECT_EQ(spelled(pad.press(PadButton::right)), "");
    EXPECT_EQ(spelled(pad.press(PadButton::down)), "0");
    EXPECT_EQ(spelled(pad.press(PadButton::down)), "backspace 9");
    // Backspace, another button, or another screen: the digit before is no longer the pad's.
    EXPECT_EQ(spelled(pad.press(PadButton::left)), "backspace");
    EXPECT_EQ(spelled(pad.press(PadButton::up)), "0");
    pad.context(InputContext::menu);
    EXPECT_EQ(spelled(pad.press(PadButton::up)), "up");
    pad.context(InputContext::numberField);
    EXPECT_EQ(spelled(pad.press(PadButton::up)), "0");
}

}  // namespace
}  // namespace zarvoni
