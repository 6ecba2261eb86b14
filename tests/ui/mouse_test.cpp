#include "ui/mouse.h"

#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"

namespace zarvoni::testing {
namespace {

using Mouse = UiTest;

struct State {
    std::int16_t row = -9, col = -9, left = -9, right = -9;
};
State read() {
    State s;
    mouseReadState(s.row, s.col, s.left, s.right);
    return s;
}

TEST_F(Mouse, PresentDriverReportsTheCellAndTheButtons) {
    machine.installMouse(MouseDriver::present);
    machine.mouseMoved(232, 80);
    struct Case {
        int buttons;
        std::int16_t left, right;
    };
    for (Case c : {Case{0, 0, 0}, Case{1, -1, 0}, Case{2, 0, -1}, Case{3, -1, -1}}) {
        machine.mouseButtons(c.buttons);
        State s = read();
        EXPECT_EQ(s.row, 11);
        EXPECT_EQ(s.col, 30);
        EXPECT_EQ(s.left, c.left);
        EXPECT_EQ(s.right, c.right);
    }
    machine.mouseMoved(0, 0);
    State s = read();
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.col, 1);
}

TEST_F(Mouse, HideCallsDriverFunctionTwo) {
    machine.installMouse(MouseDriver::present);
    ASSERT_TRUE(machine.mousePointerShown());
    mouseHide();
    EXPECT_FALSE(machine.mousePointerShown());
}

TEST_F(Mouse, MouseCallHandsTheRegistersBack) {
    machine.installMouse(MouseDriver::present);
    machine.mouseMoved(100, 40);
    machine.mouseButtons(1);
    std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    mouseCall(ax, bx, cx, dx);
    EXPECT_EQ(ax, 3);
    EXPECT_EQ(bx, 1);
    EXPECT_EQ(cx, 96);  // text mode: whole cells
    EXPECT_EQ(dx, 40);
}

TEST_F(Mouse, WithoutADriverNothingIsCalledAndNoButtonIsDown) {
    struct Case {
        const char* name;
        MouseDriver kind;
        bool zeroVector;
    };
    for (Case c : {Case{"no driver", MouseDriver::none, false}, Case{"lone IRET", MouseDriver::iretStub, false},
                   Case{"vector 0000:0000", MouseDriver::present, true}}) {
        HeadlessPc hpc;
        hpc.machine.installMouse(c.kind);
        if (c.zeroVector) {
            hpc.machine.pokeWord(0xCC, 0);
            hpc.machine.pokeWord(0xCE, 0);
        }
        hpc.machine.mouseButtons(3);
        bool shownBefore = hpc.machine.mousePointerShown();
        std::int16_t ax = 3, bx = 11, cx = 22, dx = 33;
        mouseCall(ax, bx, cx, dx);
        EXPECT_EQ(bx, 11) << c.name;
        EXPECT_EQ(cx, 22) << c.name;
        State s = read();
        EXPECT_EQ(s.left, 0) << c.name;
        EXPECT_EQ(s.right, 0) << c.name;
        mouseHide();
        EXPECT_EQ(hpc.machine.mousePointerShown(), shownBefore) << c.name;
    }
}

TEST_F(Mouse, DriverThatAnswersZeroFirstIsAbsentForTheRun) {
    machine.installMouse(MouseDriver::answersZero);
    std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    mouseCall(ax, bx, cx, dx);
    EXPECT_EQ(ax, 0);
    // Even once a working driver sits behind the vector, the decision stands.
    machine.installMouse(MouseDriver::present);
    machine.mouseButtons(1);
    EXPECT_EQ(read().left, 0);
}

TEST_F(Mouse, PresenceIsDecidedOncePerMachine) {
    machine.installMouse(MouseDriver::present);
    machine.mouseButtons(1);
    EXPECT_EQ(read().left, -1);
    HeadlessPc other;  // a new machine decides afresh
    EXPECT_EQ(read().left, 0);
}

}  // namespace
}  // namespace zarvoni::testing
