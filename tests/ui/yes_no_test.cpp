#include "runtime/keys.h"
#include "ui/yes_no.h"

#include <gtest/gtest.h>

#include "platform/cp737.h"
#include "tests/ui/ui_fixture.h"
#include "ui/texts.h"

namespace zarvoni::testing {
namespace {

using namespace literals;

using AskYesNo = UiTest;

TEST_F(AskYesNo, OneKeyGivesTheAnswer) {
    struct Case {
        std::string_view key;  // one code page 737 character, or "\0" + scan code
        std::int16_t expected;
    };
    // clang-format off
    const Case cases[] = {
        {"x", 7},          {"N", 1},          {"n", 1},          {"Ν"_cp, 1},      {"ν"_cp, 1},
        {"O", 2},          {"o", 2},          {"Ο"_cp, 2},       {"ο"_cp, 2},      {"\r", 0},
        {"\x1b", -1},      {"Y", 7},          {std::string_view("\0H", 2), 7},
        {"0", 7},
    };
    // clang-format on
    for (const Case& c : cases) {
        if (c.key[0] == '\0') backend.extendedKey(static_cast<std::uint8_t>(c.key[1]));
        else backend.key(static_cast<std::uint8_t>(c.key[0]));
        std::int16_t answer = 7;
        askYesNo("Συνεχίζεις;"_cp, 20, 30, answer);
        EXPECT_EQ(answer, c.expected) << static_cast<int>(static_cast<unsigned char>(c.key[0]));
    }
}

// In English Y is yes and N is no; the Greek keys mean nothing there (N, yes in Greek, is
// no in English: never both in one language).
TEST_F(AskYesNo, EnglishTakesYAndN) {
    chooseLanguage(Language::english);
    struct Case {
        std::string_view key;
        std::int16_t expected;
    };
    const Case cases[] = {{"Y", 1},    {"y", 1},    {"N", 2},  {"n", 2},    {"O", 7},
                          {"ν"_cp, 7}, {"Ο"_cp, 7}, {"\r", 0}, {"\x1b", -1}};
    for (const Case& c : cases) {
        backend.key(static_cast<std::uint8_t>(c.key[0]));
        std::int16_t answer = 7;
        askYesNo("Go on?", 20, 30, answer);
        EXPECT_EQ(answer, c.expected) << static_cast<int>(static_cast<unsigned char>(c.key[0]));
    }
}

TEST_F(AskYesNo, AsksOnceAndBlanksTheQuestionInTheCurrentColour) {
    fillBusyScreen();
    setTextColors(14, 4);
    std::string shown;
    whenIdle(backend, [&] { shown = cells(20, 30, 11); });
    backend.key('x');
    backend.key('n');  // not read: the prompt takes one key only
    std::int16_t answer = 0;
    askYesNo("Συνεχίζεις;"_cp, 20, 30, answer);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(shown, "Συνεχίζεις;"_cp);
    EXPECT_EQ(cells(20, 30, 11), std::string(11, ' '));
    for (int column = 30; column <= 40; ++column) EXPECT_EQ(attributeOf(20, column), 0x4E);
    std::string next;
    while (next.empty()) next = pollKey();
    EXPECT_EQ(next, "n");
}

}  // namespace
}  // namespace zarvoni::testing
