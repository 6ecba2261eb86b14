// The window's pace on a host whose clock the test moves: the program's time is the emulated
// clock's whatever the host does, and the host sleeps as little and as seldom as it may.
#include <gtest/gtest.h>

#include <deque>
#include <utility>

#include "platform/paced_backend.h"
#include "platform/pc.h"
#include "runtime/adapter.h"
#include "runtime/keys.h"

using namespace zarvoni;

namespace {

// A sleep passes its time on the host unless input comes first; a present takes present_s.
class FakeHost : public PacedBackend {
public:
    double host_s = 0;
    double present_s = 0;
    int sleeps = 0;
    std::deque<std::pair<double, HostInput>> inputs;  // by the host's time

    double timeOfDayAtStart_s() override { return 43200; }

protected:
    double hostNow_s() override { return host_s; }
    void takeInput() override {
        while (!inputs.empty() && inputs.front().first <= host_s) {
            queueInput(inputs.front().second);
            inputs.pop_front();
        }
    }
    void sleepFor(double seconds, Sleep) override {
        ++sleeps;
        double until = host_s + seconds;
        if (!inputs.empty() && inputs.front().first < until) until = std::max(host_s, inputs.front().first);
        host_s = until;
    }
    void showFrame() override { host_s += present_s; }
    double nextWake_s() override { return HUGE_VAL; }  // a still picture: nothing to show by itself
};

PacedBackend::HostInput enterKey() {
    PacedBackend::HostInput in;
    in.ascii = 13;
    in.scan = 0x1C;
    return in;
}

}  // namespace

TEST(Pace, WaitsCountedInRetracesKeepTheirCountThoughEveryPresentTakesTime) {
    for (double present_s : {0.0, 0.005, 0.02}) {
        SCOPED_TRACE(present_s);
        FakeHost host;
        host.present_s = present_s;
        Pc machine(host);
        PcScope scope(machine);
        const double t0 = machine.now_s();
        for (int n = 1; n <= 12; ++n) waitRetraces(10);
        // Twelve waits of ten retraces, 275 lines each on the program's clock: the host
        // neither lengthens the waits nor shortens them after a slow present.
        EXPECT_NEAR((machine.now_s() - t0) * Vga::kLineHz, 12 * 275.0, 2.0);
        EXPECT_NEAR(host.host_s - machine.now_s(), 0, present_s + 0.015);
    }
}

TEST(Pace, AnIdleKeyWaitSleepsTillSomethingIsDueAndInputEndsItOnAWholeMillisecond) {
    FakeHost host;
    host.inputs.push_back({1.2345, enterKey()});
    Pc machine(host);
    PcScope scope(machine);
    // The first poll follows no empty one: its quantum, without a sleep of its own.
    machine.idle(IdleKind::keyPoll);
    EXPECT_DOUBLE_EQ(machine.now_s(), 0.001);
    EXPECT_EQ(host.sleeps, 0);
    // Nothing due: half a second a sleep, on the host as on the program's clock.
    machine.idle(IdleKind::keyPoll);
    EXPECT_NEAR(machine.now_s(), 0.501, 1e-9);
    EXPECT_NEAR(host.host_s, 0.501, 1e-9);
    EXPECT_EQ(host.sleeps, 1);
    // The timer due at 0.8005 s: the next poll ends at the quantum's first poll after it.
    machine.setNextDue(0.8005);
    machine.idle(IdleKind::keyPoll);
    EXPECT_NEAR(machine.now_s(), 0.801, 1e-9);
    machine.setNextDue(HUGE_VAL);
    // A key at 1.2345 s on the host ends the poll at 1.235 s; the next poll hands it over.
    machine.idle(IdleKind::keyPoll);
    EXPECT_DOUBLE_EQ(machine.now_s(), 1.235);
    EXPECT_EQ(machine.keysWaiting(), 0);
    machine.idle(IdleKind::keyPoll);
    EXPECT_EQ(machine.keysWaiting(), 1);
    EXPECT_DOUBLE_EQ(machine.now_s(), 1.235);
}

TEST(Pace, AHostFarBehindStartsTheTimelineAnewInsteadOfHurrying) {
    FakeHost host;
    Pc machine(host);
    PcScope scope(machine);
    machine.waitUntil(1.0);
    host.host_s += 5.0;  // the machine was suspended
    int before = host.sleeps;
    machine.waitUntil(1.1);
    machine.waitUntil(1.2);
    // The first wait ends at once, and the next takes its own tenth of a second again.
    EXPECT_DOUBLE_EQ(machine.now_s(), 1.2);
    EXPECT_NEAR(host.host_s, 6.1, 1e-9);
    EXPECT_EQ(host.sleeps, before + 1);
}

TEST(Pace, InputThatChangesNothingForTheProgramLeavesAKeyWaitAlone) {
    // A replay could not see such a wait end: the pointer still within one of the driver's
    // pixels, or a button let go that was not held, waits for the next poll.
    FakeHost host;
    Pc machine(host);
    PcScope scope(machine);
    machine.installMouse(MouseDriver::present);
    PacedBackend::HostInput still;
    still.kind = PacedBackend::HostInput::Kind::pointer;  // at (0, 0), where the pointer is
    PacedBackend::HostInput letGo;
    letGo.kind = PacedBackend::HostInput::Kind::buttons;
    host.inputs.push_back({0.1, still});
    host.inputs.push_back({0.2, letGo});
    machine.idle(IdleKind::keyPoll);  // the first poll's quantum
    machine.idle(IdleKind::keyPoll);
    EXPECT_NEAR(machine.now_s(), 0.501, 1e-9);
    // A real move ends the wait.
    PacedBackend::HostInput moved = still;
    moved.x = 0.5;
    host.inputs.push_back({0.7005, moved});
    machine.idle(IdleKind::keyPoll);
    EXPECT_DOUBLE_EQ(machine.now_s(), 0.701);
}
