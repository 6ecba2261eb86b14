#include <gtest/gtest.h>

#include "platform/headless_backend.h"
#include "runtime/adapter.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;
using zarvoni::testing::HeadlessPc;

TEST(AdapterDetection, VerdictsForEachAdapter) {
    struct Case {
        Adapter adapter;
        int colour, vga, ega, hercules;
    } cases[] = {{Adapter::vga, -1, -1, 1, 0}, {Adapter::ega, -1, 0, 1, 0}, {Adapter::cga, -1, 0, 0, 0},
                 {Adapter::hercules, 0, 0, 0, -1}, {Adapter::mda, 0, 0, 0, 0}};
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

// A host that is now and then busy elsewhere in the middle of a busy-wait, as a window is
// while it presents a frame: its clock runs on meanwhile.
class PresentingBackend : public HeadlessBackend {
public:
    PresentingBackend(double every_s, double stall_s)
        : HeadlessBackend(pollsAsFastAsAWindows()), every_s_(every_s), stall_s_(stall_s), nextStall_s_(every_s) {}
    static Options pollsAsFastAsAWindows() {
        Options o;
        o.busyQuantum_s = 1e-7;
        return o;
    }
    void idle(IdleKind kind) override {
        HeadlessBackend::idle(kind);
        if (kind != IdleKind::busyPoll || stall_s_ <= 0 || now_s() < nextStall_s_) return;
        setNow(now_s() + stall_s_);
        nextStall_s_ = now_s() + every_s_;
    }

private:
    double every_s_, stall_s_, nextStall_s_;
};

TEST(Delays, WaitsCountedInRetracesKeepTheirCountThoughTheHostStallsThePolls) {
    // A stall that runs past a wait's end makes that wait late; the retraces it hid are
    // counted at once afterwards, so the next wait is that much shorter and the waits, one
    // after another, never fall behind the clock by more than the one stall.
    const double frame_s = 1.0 / 70;
    const struct {
        double stall_s;
        bool countEveryRetrace;
        bool keepsTime;
    } cases[] = {
        {0.0, true, true},
        {0.0005, true, true},
        {0.005, true, true},  // a present in software
        {0.008, true, true},
        {0.005, false, false},  // without it every stall is lost from the count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stall_s << " s stalls, counting every retrace: " << c.countEveryRetrace);
        PresentingBackend backend(frame_s, c.stall_s);
        Pc machine(backend);
        PcScope scope(machine);
        machine.countEveryRetrace(c.countEveryRetrace);
        // Twelve waits in a row, as a box's growth makes them, with the stalls falling anywhere.
        const double t0 = machine.now_s();
        const double stall_lines = c.stall_s * Vga::kLineHz;
        bool kept = true;
        for (int n = 1; n <= 12; ++n) {
            waitRetraces(10);
            double lines = (machine.now_s() - t0) * Vga::kLineHz;
            EXPECT_GE(lines, 275.0 * n - 1) << "after " << n << " waits";
            kept = kept && lines <= 275.0 * n + stall_lines + 2;
        }
        EXPECT_EQ(kept, c.keepsTime);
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
