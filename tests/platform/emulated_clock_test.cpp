// The emulated clock's rules for polls: the window's rule may only take many empty key polls
// as one, ending where the headless quantum's polls would; every other read costs the same
// under both, so every wait covers the same emulated time.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/emulated_clock.h"
#include "platform/recording.h"

using namespace zarvoni;
using Rule = EmulatedClock::KeyPollRule;

namespace {

// In order: the cost of a key poll, of a display status read and of a tick count read, in seconds,
// as the tests below measure them. The two sets differ only in the rule, so a difference in time
// comes from the rule alone.
constexpr EmulatedClock::Quanta kQuantum{0.001, 0.000001, 0.00005, Rule::quantum};
constexpr EmulatedClock::Quanta kWindow{0.001, 0.000001, 0.00005, Rule::window};

// A clock whose program has just polled an empty keyboard at t.
EmulatedClock afterEmptyPoll(EmulatedClock::Quanta q, double t_s) {
    EmulatedClock clock(q);
    clock.set(t_s);
    // The window's rule depends on what came before a key poll, so both clocks start in the state
    // that a loop of empty polls leaves.
    clock.keyPolled(t_s);
    return clock;
}

}  // namespace

TEST(EmulatedClock, ARunOfEmptyKeyPollsOnTheWindowsRuleEndsWhereTheQuantumsPollsWould) {
    enum class Due { timer, said, script };
    struct Case {
        const char* what;
        Due kind;
        double due_s;
    };
    const Case cases[] = {
        {"the timer on a millisecond", Due::timer, 1.2},
        {"the timer between two", Due::timer, 1.2004},
        {"the timer due now", Due::timer, 1.0},
        {"the timer overdue", Due::timer, 0.9},
        {"nothing due: half a second of polls", Due::timer, HUGE_VAL},
        {"the program's own wait, which it said", Due::said, 1.15},
        {"the script's next step", Due::script, 1.0105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramWaits w;
        switch (c.kind) {
            case Due::timer: w.nextDue_s = c.due_s; break;
            case Due::said:
                // The end of a wait counts only if the program named it at its latest clock
                // reading, so both moments are the same here. A reading without an end is tried in
                // the next test.
                w.lastClockRead_s = w.clockDueSaid_s = 1.0;
                w.clockDue_s = c.due_s;
                break;
            case Due::script: w.inputDue_s = c.due_s; break;
        }
        EmulatedClock window = afterEmptyPoll(kWindow, 1.0);
        window.poll(IdleKind::keyPoll, w);
        // The same loop headless: empty polls until the first that sees the due moment.
        EmulatedClock quantum = afterEmptyPoll(kQuantum, 1.0);
        int polls = 0;
        // The loop polls before it looks, so a timer due now or overdue still costs one quantum
        // and ends at 1.001. A timer at 1.2004 is seen at the poll that ends at 1.201, and with
        // nothing due the loop stops after 500 polls.
        do quantum.poll(IdleKind::keyPoll, w);
        while (quantum.now_s() < c.due_s && ++polls < 500);
        // The times must be equal to the last bit, so the window's one poll has to reach the same
        // double as the repeated additions of 0.001.
        EXPECT_EQ(window.now_s(), quantum.now_s());
    }
}

TEST(EmulatedClock, AKeyPollOnTheWindowsRuleCostsItsQuantumUnlessTheLoopPollsNothingElse) {
    struct Case {
        const char* what;
        void (*since)(EmulatedClock&, ProgramWaits&);
    };
    const Case cases[] = {
        {"the previous poll found a key", [](EmulatedClock& c, ProgramWaits&) { c.keyPolled(c.now_s(), false); }},
        {"the tick count read since", [](EmulatedClock& c, ProgramWaits&) { c.poll(IdleKind::tickPoll); }},
        {"the display's status read since", [](EmulatedClock& c, ProgramWaits&) { c.poll(IdleKind::busyPoll); }},
        {"a frame shown since", [](EmulatedClock& c, ProgramWaits&) { c.frame(); }},
        {"a timed wait since", [](EmulatedClock& c, ProgramWaits&) { c.waitUntil(c.now_s() + 0.3); }},
        {"the clock read, no end said", [](EmulatedClock& c, ProgramWaits& w) { w.lastClockRead_s = c.now_s(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedClock clock = afterEmptyPoll(kWindow, 1.0);
        ProgramWaits w;
        // A timer ahead gives the rule something to skip to. Even after the 0.3 s wait the clock
        // stands at 1.3, still before it, so a step of only 0.001 comes from what happened in
        // between.
        w.nextDue_s = 1.4;
        c.since(clock, w);
        // Read after the event, because most of the events move the clock themselves.
        double before = clock.now_s();
        clock.poll(IdleKind::keyPoll, w);
        EXPECT_EQ(clock.now_s(), before + 0.001);
    }
}

TEST(EmulatedClock, AReplayEndsThePollAtTheRecordedInput) {
    EmulatedClock clock = afterEmptyPoll(kWindow, 1.0);
    ProgramWaits w;
    // The callback gets the start of the poll and the end the rule chose, and the clock must land
    // on the moment it returns.
    w.replayEnd = [](double now_s, double end_s) { return timeAsRecorded("1.250000", now_s, end_s); };
    clock.poll(IdleKind::keyPoll, w);
    EXPECT_EQ(clock.now_s(), 1.25);
}

TEST(EmulatedClock, TickAndDisplayReadsCostTheirQuantumUnderEveryRule) {
    for (auto q : {kQuantum, kWindow}) {
        EmulatedClock clock(q);
        clock.set(2.0);
        double t = 2.0;
        for (int i = 0; i < 3; ++i) {
            clock.poll(IdleKind::tickPoll);
            // Added up step by step as the clock does it, so that the sums can be compared
            // exactly.
            t += 0.00005;
            EXPECT_EQ(clock.now_s(), t);
        }
        clock.poll(IdleKind::busyPoll);
        EXPECT_EQ(clock.now_s(), t + 0.000001);
    }
}
