// The runtime's traps: F1 and F2 caught only while their trap is not off, a held trap's
// occurrence run once, the one-second timer.
#include <gtest/gtest.h>

#include "runtime/keys.h"
#include "runtime/traps.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;
using zarvoni::testing::PcTest;

namespace {
class TrapsTest : public PcTest {};
}  // namespace

TEST_F(TrapsTest, FunctionKeysAreTrappedOnlyWhileTheirEventIsOn) {
    int f2 = 0;
    onTrap(Trap::f2, [&] { ++f2; });
    machine.pressKey(0, 0x3C);  // off: an ordinary extended key
    EXPECT_EQ(pollKey(), std::string("\0<", 2));
    setTrapState(Trap::f2, TrapState::on);
    machine.pressKey(0, 0x3C);
    EXPECT_EQ(pollKey(), "");
    EXPECT_EQ(f2, 1);
}

TEST_F(TrapsTest, HeldEventRunsOnceWhenSwitchedOnAgain) {
    int f1 = 0;
    onTrap(Trap::f1, [&] { ++f1; });
    setTrapState(Trap::f1, TrapState::held);
    machine.pressKey(0, 0x3B);
    machine.pressKey(0, 0x3B);
    serviceTraps();
    EXPECT_EQ(f1, 0);
    setTrapState(Trap::f1, TrapState::on);
    serviceTraps();
    EXPECT_EQ(f1, 1);
}

TEST_F(TrapsTest, APressWhileTheHandlerRunsIsServicedOnceAfterIt) {
    int runs = 0, f2 = 0;
    onTrap(Trap::f2, [&] { ++f2; });
    onTrap(Trap::f1, [&] {
        ++runs;
        if (runs == 1) {
            // The help box is open: F1 twice and F2 once arrive.
            machine.pressKey(0, 0x3B);
            machine.pressKey(0, 0x3B);
            machine.pressKey(0, 0x3C);
            serviceTraps();      // a key poll inside the handler
            EXPECT_EQ(runs, 1);  // its own event is held...
            EXPECT_EQ(f2, 1);    // ...the other key's is not
        }
    });
    setTrapState(Trap::f1, TrapState::on);
    setTrapState(Trap::f2, TrapState::on);
    machine.pressKey(0, 0x3B);
    serviceTraps();
    EXPECT_EQ(runs, 2);
}

TEST_F(TrapsTest, TimerFiresOnceASecondWhileOn) {
    int ticks = 0;
    onTrap(Trap::timer, [&] { ++ticks; });
    setTrapState(Trap::timer, TrapState::on);
    double t0 = machine.now_s();
    while (machine.now_s() - t0 < 3.5) pollKey();
    EXPECT_EQ(ticks, 3);
    setTrapState(Trap::timer, TrapState::off);
    while (machine.now_s() - t0 < 6) pollKey();
    EXPECT_EQ(ticks, 3);
}
