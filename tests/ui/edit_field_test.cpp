#include "runtime/keys.h"
#include "ui/edit_field.h"

#include <gtest/gtest.h>

#include "platform/cp737.h"
#include "tests/ui/ui_fixture.h"

namespace zarvoni::testing {
namespace {

using namespace literals;

constexpr std::uint8_t kHome = 0x47, kEnd = 0x4F, kInsert = 0x52, kDelete = 0x53, kLeft = 0x4B, kRight = 0x4D;
constexpr std::string_view kDigits = "1234567890";

class EditField : public UiTest {
protected:
    // The field at row 5, "[" in column 10, so the text starts in column 11.
    struct Outcome {
        std::string text;
        std::int16_t result = -7;
    };
    Outcome run(std::string text, std::int16_t width, std::int16_t filter, std::int16_t keep, std::int16_t mask = 0,
                std::string_view allowed = kDigits, std::int16_t maxValue = 0) {
        locateCursor(5, 10);
        Outcome o{std::move(text)};
        editField(o.text, width, static_cast<EditFilter>(filter), static_cast<EditStart>(keep),
                  static_cast<EditEcho>(mask), o.result, allowed, maxValue);
        return o;
    }
    // The field's row from the bracket on and the cursor column, while it is open.
    struct View {
        std::string row;
        int column = 0, firstLine = 0;
    };
    void look(std::vector<View>& into, int n) {
        whenIdle(backend, [&into, n] {
            into.push_back(View{cells(5, 10, n), cursorColumn(), pc().cursor().firstLine});
        });
    }
    void keys(std::string_view typed) {
        for (char ch : typed) backend.key(static_cast<std::uint8_t>(ch));
    }
};

TEST_F(EditField, EditsFortyIntoNineThousandOneHundredFiveStepByStep) {
    std::vector<View> views;
    look(views, 6);
    keys("5");
    look(views, 6);
    backend.extendedKey(kHome);
    keys("9");
    look(views, 6);
    backend.extendedKey(kInsert);
    keys("1");
    look(views, 6);
    keys("7");  // full, in insert mode
    look(views, 6);
    keys("\r");
    Outcome o = run("40", 4, 4, 1);

    ASSERT_EQ(views.size(), 5u);
    EXPECT_EQ(views[0].row, "[40  ]");
    EXPECT_EQ(views[0].column, 13);
    EXPECT_EQ(views[0].firstLine, 11);
    EXPECT_EQ(views[1].row, "[405 ]");
    EXPECT_EQ(views[2].row, "[905 ]");
    EXPECT_EQ(views[2].column, 12);
    EXPECT_EQ(views[3].row, "[9105]");
    EXPECT_EQ(views[3].column, 13);
    EXPECT_EQ(views[3].firstLine, 5);
    EXPECT_EQ(views[4].row, "[9105]");
    EXPECT_EQ(o.text, "9105");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(cells(5, 10, 6), " 9105 ");
    EXPECT_EQ(cursorColumn(), 11);
    EXPECT_FALSE(machine.cursor().shown);
}

TEST_F(EditField, FiltersAdmitTheirCharactersAndTheBlank) {
    struct Case {
        int filter;
        std::string_view allowed;
        std::vector<int> admitted, rejected;
    };
    // clang-format off
    const Case cases[] = {
        {0, "", {32, 34, 65, 128, 253}, {33, 254, 255, 7}},
        {1, "", {'0', '9', '-', '.', ' '}, {'+', 'a', 'e', ','}},
        {2, "", {65, 90, 97, 122, 91}, {64, 123, 128}},
        {3, "", {128, 140, 151, ' '}, {127, 152, 'A'}},
        {4, "1234567890", {'4', ' '}, {'a', 'Z', '-'}},
        {4, "", {' '}, {'1', 'a'}},
    };
    // clang-format on
    for (const Case& c : cases) {
        for (int code : c.admitted) {
            backend.key(static_cast<std::uint8_t>(code));
            keys("\r");
            EXPECT_EQ(run("", 3, static_cast<std::int16_t>(c.filter), 0, 0, c.allowed, 999).text,
                      std::string(1, static_cast<char>(code)))
                << "filter " << c.filter << " code " << code;
        }
        for (int code : c.rejected) {
            backend.key(static_cast<std::uint8_t>(code));
            keys("\r");
            EXPECT_EQ(run("", 3, static_cast<std::int16_t>(c.filter), 0, 0, c.allowed, 999).text, "")
                << "filter " << c.filter << " code " << code;
        }
    }
}

TEST_F(EditField, GreekCapitalFilterAdmitsExactlyTheTwentyFourCapitals) {
    for (int code = 33; code < 256; ++code) backend.key(static_cast<std::uint8_t>(code));
    keys("\r");
    Outcome o = run("", 60, 3, 0);
    EXPECT_EQ(o.text, std::string("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"_cp));
}

TEST_F(EditField, KeepZeroStartsEmptyAndIgnoresEsc) {
    keys(
        "\x1b"
        "7\x1b\r");
    Outcome o = run("40", 4, 4, 0);
    EXPECT_EQ(o.text, "7");
    EXPECT_EQ(o.result, 0);
}

TEST_F(EditField, EscWithKeepOneCancels) {
    keys("5\x1b");
    Outcome o = run("40", 4, 4, 1);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.text, "405");  // the caller decides what a cancelled text means
}

TEST_F(EditField, EditingKeysTable) {
    struct Case {
        const char* name;
        std::string start;
        std::vector<int> script;  // > 255: extended key (scan + 256)
        std::string expected;
    };
    auto ext = [](std::uint8_t scanCode) { return 256 + scanCode; };
    const Case cases[] = {
        {"backspace at the end", "123", {8}, "12"},
        {"backspace inside", "123", {ext(kLeft), 8}, "13"},
        {"backspace at column c with text after it", "123", {ext(kHome), 8}, "123"},
        {"backspace on an empty text", "", {8}, ""},
        {"delete under the cursor", "123", {ext(kHome), ext(kDelete)}, "23"},
        {"delete after the last character", "123", {ext(kDelete)}, "123"},
        {"delete then end and append", "123", {ext(kLeft), ext(kDelete), ext(kEnd), '9'}, "129"},
        {"right stops after the last character", "12", {ext(kHome), ext(kRight), ext(kRight), ext(kRight), '9'}, "129"},
        {"left stops at column c", "12", {ext(kLeft), ext(kLeft), ext(kLeft), '9'}, "92"},
        {"full field, overwrite inside replaces", "1234", {ext(kLeft), '9'}, "1239"},
        {"full field, cursor at the end ignores", "1234", {'9'}, "1234"},
        {"insert inside a short text", "124", {ext(kLeft), ext(kInsert), '3'}, "1234"},
        {"insert twice is overwrite again", "124", {ext(kLeft), ext(kInsert), ext(kInsert), '3'}, "123"},
        {"tab and other extended keys are ignored", "12", {9, ext(0x48), ext(0x3D), '3'}, "123"},
    };
    for (const Case& c : cases) {
        for (int k : c.script) {
            if (k > 255) backend.extendedKey(static_cast<std::uint8_t>(k - 256));
            else backend.key(static_cast<std::uint8_t>(k));
        }
        keys("\r");
        EXPECT_EQ(run(c.start, 4, 4, 1).text, c.expected) << c.name;
    }
}

TEST_F(EditField, ReprintsAfterDeletingInside) {
    std::vector<View> views;
    backend.extendedKey(kHome);
    backend.extendedKey(kDelete);
    look(views, 6);
    backend.extendedKey(kRight);
    keys("\b");
    look(views, 6);
    keys("\r");
    run("123", 4, 4, 1);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].row, "[23  ]");
    EXPECT_EQ(views[0].column, 11);
    EXPECT_EQ(views[1].row, "[3   ]");
    EXPECT_EQ(views[1].column, 11);
}

TEST_F(EditField, MaskEchoesStarsAndIgnoresCursorKeys) {
    std::vector<View> views;
    keys("12");
    backend.extendedKey(kHome);
    backend.extendedKey(kInsert);
    keys("3");
    look(views, 6);
    keys("\b\r");
    Outcome o = run("", 4, 4, 0, 1);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].row, "[*** ]");
    EXPECT_EQ(views[0].firstLine, 11);
    EXPECT_EQ(o.text, "12");
    EXPECT_EQ(cells(5, 10, 6), " **   ");
    EXPECT_TRUE(machine.cursor().shown);
}

TEST_F(EditField, NumberAboveMaxValueStartsTheFieldAgain) {
    struct Case {
        std::int16_t keep;
        std::string_view correction;
        std::string expected, restartedRow;
    };
    // keep 0: the field starts empty again; keep 1: the text comes back for correction.
    for (const Case& c : {Case{0, "0\r", "0", "[    ]"}, Case{1, "\b3\r", "3", "[9   ]"}}) {
        std::vector<View> views;
        keys("9\r");
        look(views, 6);
        keys(c.correction);
        Outcome o = run("", 4, 1, c.keep, 0, "", 5);
        EXPECT_EQ(o.text, c.expected);
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0].row, c.restartedRow);
    }
}

TEST_F(EditField, EscIsCheckedAgainstMaxValueToo) {
    keys("9\x1b\b3\x1b");
    Outcome o = run("", 4, 1, 1, 0, "", 5);
    EXPECT_EQ(o.text, "3");
    EXPECT_EQ(o.result, 1);
}

TEST_F(EditField, NumberValueReadsSignAndFractionAndSkipsBlanksWherever) {
    struct Case {
        std::string_view typed;
        bool accepted;  // by maxValue 10
    };
    for (Case c : {Case{"10", true}, Case{"10.5", false}, Case{"-99", true}, Case{" 11", false}, Case{"1-5", true},
                   Case{"--50", true}, Case{".", true}, Case{"1 1", false}, Case{"- 1 1", true}}) {
        keys(c.typed);
        keys("\r");
        if (!c.accepted) keys("\r");  // the restarted field, empty, is accepted
        Outcome o = run("", 5, 1, 0, 0, "", 10);
        EXPECT_EQ(o.text, c.accepted ? std::string(c.typed) : "") << c.typed;
    }
}

}  // namespace
}  // namespace zarvoni::testing
