// Every kind of wait the program makes covers the same emulated time under the headless
// quantum and under the window's rule, whatever the shape of its loop.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/adapter.h"
#include "runtime/keys.h"
#include "runtime/pc_access.h"
#include "runtime/sound.h"
#include "runtime/traps.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;
using zarvoni::testing::HeadlessPc;

namespace {

constexpr std::uint32_t kTickByte = 0x46C;
constexpr double kTick_s = 65536.0 / 1193182.0;

// Loops of the tick count in the shapes a program writes them.
void ticksReadAtTheBottom(int n) {
    for (int i = 0; i < n; ++i) {
        // The byte is only tested for a change, so its step from 255 to 0 counts like any other.
        // Entered in mid-tick, the first turn gets just the rest of that tick, so n = 5 lasts
        // between 4 and 5 ticks.
        std::uint8_t before = peekByte(kTickByte);
        std::uint8_t now = 0;
        do now = peekByte(kTickByte);
        while (now == before);
    }
}
void ticksReadTwicePerTurn(int n) {
    std::uint16_t start = peekWord(kTickByte);
    // The operands widen to int, so the cast has to bring the difference back to 16 bits: from
    // 0xFFFE to 0x0003 it gives 5, where the bare subtraction gives -65531 and the loop would run
    // on.
    while (static_cast<std::uint16_t>(peekWord(kTickByte) - start) < n) {}
}
void keyWaitUntil(double dwell_s) {
    double start = clockNow_s();
    while (clockNow_s() - start < dwell_s) {
        // The end is announced again before every poll; the clock ends the loop, and a key that
        // arrives is dropped.
        keyPollsUntil(start + dwell_s);
        pollKey();
    }
}
void keyWaitForTheTimer() {
    bool fired = false;
    onTrap(Trap::timer, [&fired] { fired = true; });
    setTrapState(Trap::timer, TrapState::on);
    while (!fired) pollKey();
    // The handler writes to a local variable, so the trap must be off before this function
    // returns.
    setTrapState(Trap::timer, TrapState::off);
}

}  // namespace

TEST(WaitRules, EachWaitCoversTheSameTimeUnderEveryKeyPollRule) {
    struct Case {
        const char* what;
        std::function<void()> wait;
        double least_s, most_s;
        Adapter adapter = Adapter::vga;
    };
    // clang-format off
    const Case cases[] = {
        {"waitSeconds(1): a read before the loop, reads at its top", [] { waitSeconds(1); }, 17 * kTick_s, 18 * kTick_s},
        {"waitSeconds(3)", [] { waitSeconds(3); }, 53 * kTick_s, 54 * kTick_s},
        {"tick reads at the bottom of the loop", [] { ticksReadAtTheBottom(5); }, 4 * kTick_s, 5 * kTick_s},
        {"two reads a turn", [] { ticksReadTwicePerTurn(5); }, 4 * kTick_s, 5 * kTick_s},
        {"the Hercules test: a tick and a port read a turn", [] { isHerculesCard(); }, 1 * kTick_s, 2 * kTick_s,
         Adapter::mda},
        {"waitRetraces(10)", [] { waitRetraces(10); }, 274 / Vga::kLineHz, 276 / Vga::kLineHz},
        {"ten frames", [] { for (int i = 0; i < 10; ++i) frameStep(); }, 9 / 70.0, 10 / 70.0},
        {"a foreground tone of 9.1 ticks", [] { playTone(440, 9.1); }, 0.5, 0.5},
        {"a melody", [] { playMusic("MF T120 L4 C D E"); }, 1.5, 1.5},
        {"a timed wait", [] { waitUntil(clockNow_s() + 0.25); }, 0.25, 0.25},
        {"key polls until a said end", [] { keyWaitUntil(0.15); }, 0.15, 0.151},
        {"key polls until the one-second timer", keyWaitForTheTimer, 1.0, 1.002},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rule's enum value is the index, so the two values have to be 0 and 1.
        double lasted_s[2] = {0, 0};
        for (auto rule : {EmulatedClock::KeyPollRule::quantum, EmulatedClock::KeyPollRule::window}) {
            HeadlessBackend::Options options = HeadlessPc::quickOptions();
            options.keyPollRule = rule;
            HeadlessPc h(c.adapter, options);
            // Both runs start at the same offset on a new machine, which is what lets their
            // durations be compared exactly.
            h.machine.waitUntil(0.0123);  // somewhere inside a tick
            double t0 = h.machine.now_s();
            c.wait();
            lasted_s[static_cast<int>(rule)] = h.machine.now_s() - t0;
        }
        // The doubles must match with no tolerance; after that, checking one of them against the
        // bounds is enough.
        EXPECT_EQ(lasted_s[1], lasted_s[0]);
        EXPECT_GE(lasted_s[0], c.least_s - 1e-6);
        EXPECT_LE(lasted_s[0], c.most_s + 1e-4);
    }
}
