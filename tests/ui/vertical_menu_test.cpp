#include "runtime/keys.h"
#include "ui/vertical_menu.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/ui/ui_fixture.h"

namespace zarvoni::testing {
namespace {

constexpr std::uint8_t kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D;
constexpr std::array<std::string_view, 3> kEntries = {"First entry ", "Second entry", "Third entry "};

class VerticalMenu : public UiTest {
protected:
    struct Outcome {
        std::int16_t selected = 0, escaped = -1;
    };
    // Entries on rows 11..13 from column 30; marked white on green, others black on grey.
    Outcome run(std::int16_t selected) {
        Outcome o{selected};
        runVerticalMenu(o.selected, 3, 11, 30, kEntries, o.escaped, {15, 2, 0, 7});
        return o;
    }
    // The pointer at a text cell (driver pixels: 8 × 8 a cell), with the left button.
    void mouseAt(int row, int column, int buttons) {
        backend.call([this, row, column, buttons] {
            machine.mouseMoved((column - 1) * 8, (row - 1) * 8);
            machine.mouseButtons(buttons);
        });
        backend.wait(0.05);
    }
};

TEST_F(VerticalMenu, KeysMoveTheMarkWithWrapAround) {
    struct Case {
        std::int16_t start;
        std::vector<std::uint8_t> keys;  // scan codes of extended keys, or 13 / 27
        Outcome expected;
    };
    // clang-format off
    const Case cases[] = {
        {1, {kUp, 13}, {3, 0}},          {3, {kDown, 13}, {1, 0}},       {1, {kDown, kDown, 13}, {3, 0}},
        {2, {13}, {2, 0}},               {1, {kDown, 27}, {2, 1}},       {2, {kLeft, kRight, 'x', ' ', 9, 13}, {2, 0}},
        {1, {kUp, kUp, kUp, 13}, {1, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        for (std::uint8_t k : c.keys) {
            if (k == 13 || k == 27 || k == 'x' || k == ' ' || k == 9) backend.key(k);
            else backend.extendedKey(k);
        }
        Outcome o = run(c.start);
        EXPECT_EQ(o.selected, c.expected.selected);
        EXPECT_EQ(o.escaped, c.expected.escaped);
    }
}

TEST_F(VerticalMenu, DrawsTheMarkedEntryInMarkColoursAndLeavesItemColoursCurrent) {
    setTextColors(14, 1);
    std::vector<int> attributes;
    whenIdle(backend, [&] {
        for (int row = 11; row <= 13; ++row) attributes.push_back(attributeOf(row, 30));
    });
    backend.extendedKey(kDown);
    whenIdle(backend, [&] {
        for (int row = 11; row <= 13; ++row) attributes.push_back(attributeOf(row, 41));
    });
    backend.key(13);
    run(1);
    EXPECT_EQ(attributes, (std::vector<int>{0x2F, 0x70, 0x70, 0x70, 0x2F, 0x70}));
    EXPECT_EQ(cells(12, 30, 12), "Second entry");
    EXPECT_FALSE(machine.cursor().shown);
    // Enter leaves the item colours current, not the caller's.
    EXPECT_EQ(currentForeground(), 0);
    EXPECT_EQ(currentBackground(), 7);
}

TEST_F(VerticalMenu, LeftClickOnAnEntryChoosesItAndRestoresTheCallersColours) {
    machine.installMouse(MouseDriver::present);
    setTextColors(14, 1);
    mouseAt(12, 35, 1);
    Outcome o = run(1);
    EXPECT_EQ(o.selected, 2);
    EXPECT_EQ(o.escaped, 0);
    EXPECT_EQ(currentForeground(), 14);
    EXPECT_EQ(currentBackground(), 1);
    EXPECT_EQ(attributeOf(12, 30), 0x2F);
    EXPECT_EQ(attributeOf(11, 30), 0x70);
}

TEST_F(VerticalMenu, ClickOutsideTheEntriesIsIgnoredUntilReleased) {
    machine.installMouse(MouseDriver::present);
    struct Case {
        int row, column;
    };
    // One column right of the width of entry 1, one row below the last entry, one left.
    for (Case c : {Case{12, 42}, Case{14, 30}, Case{11, 29}}) {
        mouseAt(c.row, c.column, 1);
        // Still held, moved onto entry 3: not a new click.
        mouseAt(13, 31, 1);
        mouseAt(13, 31, 0);
        mouseAt(11, 31, 1);
        Outcome o = run(2);
        EXPECT_EQ(o.selected, 1) << c.row << "," << c.column;
        mouseAt(11, 31, 0);
        while (!backend.scriptDone()) pollKey();
    }
}

TEST_F(VerticalMenu, WorksByKeyboardWithoutADriver) {
    machine.mouseButtons(1);  // no driver answers, whatever the hardware does
    backend.extendedKey(kDown);
    backend.key(13);
    EXPECT_EQ(run(1).selected, 2);
}

}  // namespace
}  // namespace zarvoni::testing
