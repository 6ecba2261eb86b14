// The timer chip's tick count.
#include <gtest/gtest.h>

#include "tests/support/headless_pc.h"

using namespace zarvoni;

namespace {

TEST(Timer, TickCountFollowsTheTimerChipAndWrapsAtMidnight) {
    HeadlessBackend::Options o = zarvoni::testing::HeadlessPc::quickOptions();
    o.timeOfDay_s = 86400 - 1;
    zarvoni::testing::HeadlessPc late(Adapter::vga, o);
    std::uint32_t before = late.machine.ticks();
    EXPECT_GT(before, Pc::kTicksPerDay - 20);
    late.backend.setNow(2.0);
    EXPECT_LT(late.machine.ticks(), 20u);
    EXPECT_NEAR(late.machine.secondsSinceMidnight(), 1.0, 0.06);
}

}  // namespace
