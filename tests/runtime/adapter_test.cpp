#include <gtest/gtest.h>

#include "platform/headless_backend.h"
#include "runtime/adapter.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;
using zarvoni::testing::HeadlessPc;

TEST(AdapterDetection, VerdictsForEachAdapter) {
    // clang-format off
    struct Case {
        Adapter adapter;
        int colour, vga, ega, hercules;
    } cases[] = {{Adapter::vga, -1, -1, 1, 0}, {Adapter::ega, -1, 0, 1, 0}, {Adapter::cga, -1, 0, 0, 0},
                 {Adapter::hercules, 0, 0, 0, -1}, {Adapter::mda, 0, 0, 0, 0}};
    // clang-format on
    for (const auto& c : cases) {
        HeadlessPc h(c.adapter);
        EXPECT_EQ(isColorCrtc(), c.colour);
        EXPECT_EQ(hasVgaBios(), c.vga);
        EXPECT_EQ(getEgaInfo(), c.ega);
        EXPECT_EQ(isHerculesCard(), c.hercules) << static_cast<int>(c.adapter);
    }
}

TEST(AdapterDetection, MonochromeRetraceTestLastsOneToTwoTicks) {
    HeadlessPc h(Adapter::mda);
    double t0 = h.machine.now_s();
    EXPECT_EQ(isHerculesCard(), 0);
    double ticks = (h.machine.now_s() - t0) * 18.2065;
    EXPECT_GE(ticks, 1.0 - 0.01);
    EXPECT_LE(ticks, 2.0 + 0.01);
}

TEST(Delays, CountZeroReturnsAtOnce) {
    HeadlessPc h;
    double t0 = h.machine.now_s();
    waitSeconds(0);
    waitRetraces(0);
    EXPECT_EQ(h.machine.now_s(), t0);
}

TEST(Delays, WaitRetracesCountsGroupsOfTwentyFiveRetraceStarts) {
    for (int n : {1, 2, 10}) {
        HeadlessPc h;
        double t0 = h.machine.now_s();
        waitRetraces(static_cast<std::int16_t>(n));
        double lines = (h.machine.now_s() - t0) * Vga::kLineHz;
        EXPECT_NEAR(lines, 25.0 * (n + 1), 1.0) << n;
    }
}

TEST(Delays, WaitSecondsLastsEighteenTicksAUnitLessAPartialFirstTick) {
    for (double start : {0.0, 0.03, 0.054}) {
        HeadlessPc h;
        h.backend.setNow(start);
        std::uint32_t t0 = h.machine.ticks();
        double s0 = h.machine.now_s();
        waitSeconds(3);
        std::uint32_t elapsedTicks = h.machine.ticks() - t0;
        EXPECT_EQ(elapsedTicks, 54u);
        double ticks = (h.machine.now_s() - s0) * 18.2065;
        EXPECT_GE(ticks, 53.0 - 0.01);
        EXPECT_LE(ticks, 54.0 + 0.01);
    }
}
