#include "runtime/keys.h"
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/cp737.h"
#include "tests/ui/ui_fixture.h"

namespace zarvoni::testing {
namespace {

using namespace literals;

constexpr std::uint8_t kRight = 0x4D, kLeft = 0x4B;

class MessageBox : public UiTest {
protected:
    // Runs the box with the given script; `look` runs while it is open.
    ButtonAnswer show(std::string_view text, std::int16_t top, std::int16_t left, std::int16_t bottom,
                      std::int16_t right, std::string_view l1, std::string_view l2, std::string_view l3,
                      const std::function<void()>& script) {
        script();
        return showMessageBox(text, {top, left, bottom, right}, {l1, l2, l3}, {15, 1, 14});
    }
    // Runs f inside the box once it has taken every key before it.
    void look(std::function<void()> f) { whenIdle(backend, std::move(f)); }
    void enter() { backend.key(13); }
};

// Column of the first non-blank character of row r within the box.
int firstColumnOf(int row, int from, int to) {
    for (int c = from; c <= to; ++c)
        if (readTextCell(row, c, 0) != ' ') return c;
    return 0;
}

TEST_F(MessageBox, CentresLinesAndPlacesTheButtonAsInTheNoticeExample) {
    int l0 = 0, l1 = 0, l2 = 0;
    std::string button;
    auto answer = show("Για λόγους καλύτερης λειτουργείας|δεν γίνετε να βάλεις λιγότερο|από 20"_cp, 10, 20, 14, 60,
                       "Εντάξει"_cp, "", "", [&] {
                           look([&] {
                               l0 = firstColumnOf(10, 20, 60);
                               l1 = firstColumnOf(11, 20, 60);
                               l2 = firstColumnOf(12, 20, 60);
                               button = cells(14, 34, 11);
                           });
                           enter();
                       });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(l0, 24);
    EXPECT_EQ(l1, 26);
    EXPECT_EQ(l2, 37);
    EXPECT_EQ(button, "< Εντάξει >"_cp);
}

TEST_F(MessageBox, TwoButtonsSitAtTheirAsymmetricColumns) {
    int line = 0;
    std::string yes, no, separator;
    show("Να σώσω τις αλλαγές στο Configuration αρχείο;"_cp, 10, 10, 13, 70, "Ναι"_cp, "Οχι"_cp, "", [&] {
        look([&] {
            line = firstColumnOf(10, 10, 70);
            yes = cells(13, 24, 7);
            no = cells(13, 50, 7);
            separator = cells(12, 9, 63);
        });
        enter();
    });
    EXPECT_EQ(line, 18);
    EXPECT_EQ(yes, "< Ναι >"_cp);
    EXPECT_EQ(no, "< Οχι >"_cp);
    EXPECT_EQ(separator, std::string("├"_cp) + std::string(61, "─"_cp[0]) + std::string("┤"_cp));
}

TEST_F(MessageBox, TooNarrowOrOffScreenBoxIsNotShown) {
    fillBusyScreen();
    auto before = textMemorySnapshot();
    setTextColors(3, 5);
    struct Case {
        std::int16_t top, left, bottom, right;
        std::string_view l1, l2, l3;
    };
    // clang-format off
    const Case cases[] = {
        {5, 10, 9, 40, "Ναι"_cp, "Οχι"_cp, "Πάντα"_cp},  // 31 columns, 35 needed
        {5, 10, 9, 20, "Ok", "", ""},                     // 11 columns, 12 needed
        {5, 10, 6, 60, "", "", ""},                       // two rows
        {0, 10, 9, 60, "", "", ""}, {5, 0, 9, 60, "", "", ""}, {5, 10, 26, 60, "", "", ""}, {5, 10, 9, 81, "", "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(showMessageBox("x", {c.top, c.left, c.bottom, c.right}, {c.l1, c.l2, c.l3}, {15, 1, 14}), 0);
        EXPECT_EQ(textMemorySnapshot(), before);
        EXPECT_EQ(currentForeground(), 3);
        EXPECT_EQ(currentBackground(), 5);
    }
    // Exactly wide enough is shown: 3 + (2 + 7) = 12 columns.
    enter();
    EXPECT_EQ(showMessageBox("x", {5, 10, 9, 21}, {"Ok", "", ""}, {15, 1, 14}), 1);
}

TEST_F(MessageBox, CaptionDefaults) {
    // Box columns 11..60 (50 wide); one button at 11 + g − 1 with g = (50 − L − 4) div 2.
    struct Case {
        std::string_view l1, l2, l3;
        int column;
        std::string_view button;
    };
    const Case cases[] = {
        {"", "", "", 32, "< Ok >"}, {"", "B", "C", 32, "< Ok >"}, {"Yes", "", "Third", 31, "< Yes >"}};
    for (const Case& c : cases) {
        std::string row;
        look([&] { row = cells(8, 11, 50); });
        enter();
        EXPECT_EQ(showMessageBox("x", {5, 11, 8, 60}, {c.l1, c.l2, c.l3}, {15, 1, 14}), 1);
        std::string expected = std::string(static_cast<std::size_t>(c.column - 11), ' ') + std::string(c.button);
        expected.resize(50, ' ');
        EXPECT_EQ(row, expected);
    }
}

TEST_F(MessageBox, KeysMoveTheMarkerAndChoose) {
    struct Case {
        int buttons;
        std::vector<std::uint8_t> keys;  // 0xFF: Right arrow, 0xFE: Left arrow
        ButtonAnswer expected;
    };
    // clang-format off
    const Case cases[] = {
        {1, {0xFF, 13}, 1},          {1, {27}, 0},          {2, {0xFF, 0xFF, 13}, 1}, {2, {0xFF, 13}, 2},
        {3, {0xFF, 0xFF, 13}, 3},    {3, {0xFF, 0xFF, 0xFF, 13}, 1}, {3, {0xFF, 27}, 0},
        {3, {0xFE, 9, 'x', ' ', 13}, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        for (std::uint8_t k : c.keys) {
            if (k == 0xFF) backend.extendedKey(kRight);
            else if (k == 0xFE) backend.extendedKey(kLeft);
            else backend.key(k);
        }
        std::string_view l2 = c.buttons >= 2 ? "Two" : "", l3 = c.buttons >= 3 ? "Three" : "";
        EXPECT_EQ(showMessageBox("Question", {5, 10, 9, 70}, {"One", l2, l3}, {15, 1, 14}), c.expected)
            << c.buttons << " buttons, " << c.keys.size() << " keys";
    }
}

TEST_F(MessageBox, MarkerColoursTheBracketsOfTheMarkedButton) {
    std::vector<int> first, second;
    auto grab = [&](std::vector<int>& into) {
        return [&] {
            into.clear();
            // "< One >" at column 24 and "< Two >" at column 50 (gap 15).
            for (int c : {24, 25, 26, 29, 30}) into.push_back(attributeOf(13, c));
            for (int c : {50, 51, 52, 55, 56}) into.push_back(attributeOf(13, c));
        };
    };
    look(grab(first));
    backend.extendedKey(kRight);
    look(grab(second));
    backend.key(27);
    showMessageBox("Question", {10, 10, 13, 70}, {"One", "Two", ""}, {15, 1, 14});
    EXPECT_EQ(first, (std::vector<int>{0x1E, 0x1E, 0x1F, 0x1E, 0x1E, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F}));
    EXPECT_EQ(second, (std::vector<int>{0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1E, 0x1E, 0x1F, 0x1E, 0x1E}));
}

TEST_F(MessageBox, TextLinesSplitAtBars) {
    struct Case {
        std::string_view text;
        std::vector<std::string> rows;  // rows top.., cut to their non-blank part
    };
    auto trimmed = [](int row) {
        std::string s = cells(row, 10, 51);
        std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    const Case cases[] = {{"one", {"one", "", ""}}, {"left||right", {"left", "", "right"}}, {"", {"", "", ""}}};
    for (const Case& c : cases) {
        std::vector<std::string> rows;
        look([&] {
            for (int r = 5; r <= 7; ++r) rows.push_back(trimmed(r));
        });
        enter();
        showMessageBox(c.text, {5, 10, 9, 60}, {"", "", ""}, {15, 1, 14});
        EXPECT_EQ(rows, c.rows) << c.text;
    }
}

TEST_F(MessageBox, ScreenShadowIncludedAndColoursAreAsBeforeAfterEveryCall) {
    for (std::uint8_t key : {13, 27}) {
        fillBusyScreen();
        setTextColors(12, 3);
        auto before = textMemorySnapshot();
        bool shadowed = false;
        look([&] { shadowed = attributeOf(12, 63) == 8 && attributeOf(14, 63) == 8 && attributeOf(14, 12) == 8; });
        backend.key(key);
        showMessageBox("Question", {5, 10, 12, 60}, {"One", "Two", ""}, {15, 1, 14});
        EXPECT_TRUE(shadowed);
        EXPECT_EQ(textMemorySnapshot(), before);
        EXPECT_EQ(currentForeground(), 12);
        EXPECT_EQ(currentBackground(), 3);
    }
}

TEST_F(MessageBox, LeftClickOnAButtonChoosesIt) {
    machine.installMouse(MouseDriver::present);
    // Buttons "< One >" columns 24..30 and "< Two >" 50..56 on row 13 (virtual y = 96).
    struct Case {
        int column;
        ButtonAnswer expected;
    };
    for (Case c : {Case{50, 2}, Case{56, 2}, Case{24, 1}, Case{30, 1}, Case{31, 0}, Case{57, 0}}) {
        auto x = (c.column - 1) * 8;
        backend.call([&machine = machine, x] {
            machine.mouseMoved(x, 96);
            machine.mouseButtons(1);
        });
        backend.wait(0.05);
        backend.call([&machine = machine] { machine.mouseButtons(0); });
        backend.wait(0.05);
        backend.key(27);  // a click beside the buttons chooses nothing
        EXPECT_EQ(showMessageBox("Question", {10, 10, 13, 70}, {"One", "Two", ""}, {15, 1, 14}), c.expected)
            << c.column;
        while (!backend.scriptDone()) pollKey();
    }
}

TEST_F(MessageBox, ButtonHeldWhenTheBoxOpensIsNoClick) {
    machine.installMouse(MouseDriver::present);
    machine.mouseMoved(49 * 8, 96);
    machine.mouseButtons(1);
    backend.wait(0.05);
    backend.key(13);
    EXPECT_EQ(showMessageBox("Question", {10, 10, 13, 70}, {"One", "Two", ""}, {15, 1, 14}), 1);
}

}  // namespace
}  // namespace zarvoni::testing
