#include <gtest/gtest.h>

#include "runtime/screen.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;
using zarvoni::testing::PcTest;

namespace {
class EventsTest : public PcTest {};
}

TEST_F(EventsTest, FunctionKeysAreTrappedOnlyWhileTheirEventIsOn) {
    int f2 = 0;
    machine.bindEvent(Event::f2, [&] { ++f2; });
    machine.pressKey(0, 0x3C);  // off: an ordinary extended key
    EXPECT_EQ(pollKey(), std::string("\0<", 2));
    machine.setEventState(Event::f2, EventState::on);
    machine.pressKey(0, 0x3C);
    EXPECT_EQ(pollKey(), "");
    EXPECT_EQ(f2, 1);
}

TEST_F(EventsTest, HeldEventRunsOnceWhenSwitchedOnAgain) {
    int f1 = 0;
    machine.bindEvent(Event::f1, [&] { ++f1; });
    machine.setEventState(Event::f1, EventState::held);
    machine.pressKey(0, 0x3B);
    machine.pressKey(0, 0x3B);
    machine.serviceEvents();
    EXPECT_EQ(f1, 0);
    machine.setEventState(Event::f1, EventState::on);
    machine.serviceEvents();
    EXPECT_EQ(f1, 1);
}

TEST_F(EventsTest, APressWhileTheHandlerRunsIsServicedOnceAfterIt) {
    int runs = 0, f2 = 0;
    machine.bindEvent(Event::f2, [&] { ++f2; });
    machine.bindEvent(Event::f1, [&] {
        ++runs;
        if (runs == 1) {
            // The help box is open: F1 twice and F2 once arrive.
            machine.pressKey(0, 0x3B);
            machine.pressKey(0, 0x3B);
            machine.pressKey(0, 0x3C);
            machine.serviceEvents();  // a key poll inside the handler
            EXPECT_EQ(runs, 1);       // its own event is held...
            EXPECT_EQ(f2, 1);         // ...the other key's is not
        }
    });
    machine.setEventState(Event::f1, EventState::on);
    machine.setEventState(Event::f2, EventState::on);
    machine.pressKey(0, 0x3B);
    machine.serviceEvents();
    EXPECT_EQ(runs, 2);
}

TEST_F(EventsTest, TimerFiresOnceASecondWhileOn) {
    int ticks = 0;
    machine.bindEvent(Event::timer, [&] { ++ticks; });
    machine.setEventState(Event::timer, EventState::on);
    double t0 = machine.now_s();
    while (machine.now_s() - t0 < 3.5) pollKey();
    EXPECT_EQ(ticks, 3);
    machine.setEventState(Event::timer, EventState::off);
    while (machine.now_s() - t0 < 6) pollKey();
    EXPECT_EQ(ticks, 3);
}

TEST_F(EventsTest, TickCountFollowsTheTimerChipAndWrapsAtMidnight) {
    HeadlessBackend::Options o = zarvoni::testing::HeadlessPc::quickOptions();
    o.timeOfDay_s = 86400 - 1;
    zarvoni::testing::HeadlessPc late(Adapter::vga, o);
    std::uint32_t before = late.machine.ticks();
    EXPECT_GT(before, Pc::kTicksPerDay - 20);
    late.backend.setNow(2.0);
    EXPECT_LT(late.machine.ticks(), 20u);
    EXPECT_NEAR(late.machine.secondsSinceMidnight(), 1.0, 0.06);
}
