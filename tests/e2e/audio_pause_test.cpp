// The window's audio device pauses only after a quiet second past the last tone's end, once,
// and resumes for the next tone; a device that stops rendering is not taken for a quiet one.
#include "apps/window/audio_pause.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zarvoni {
namespace {

constexpr int kRate = 48000;
constexpr std::int64_t kQuiet = kRate;  // one second of samples

TEST(AudioPause, PausesAfterAQuietSpellAndResumesForTheNextTone) {
    enum Step { check, queue };
    const struct Case {
        std::string name;
        // clang-format off
        struct Action {
            Step step;
            std::int64_t sample;  // rendered (check) or the tone's end (queue)
            bool expected;        // pause now (check) or resume now (queue)
        } actions[6];
        int count;
    } cases[] = {
        {"quiet from the start", {{check, kQuiet - 1, false}, {check, kQuiet, true}, {check, kQuiet + 5000, false}}, 3},
        {"a tone while running needs no resume",
         {{queue, 30000, false}, {check, 30000 + kQuiet - 1, false}, {check, 30000 + kQuiet, true}}, 3},
        {"the quiet counts from the tone's end, not its queueing",
         {{check, 1000, false}, {queue, 200000, false}, {check, 200000, false}, {check, 200000 + kQuiet, true}}, 4},
        {"a tone while paused resumes at once, and the next pause waits for its end",
         {{check, kQuiet, true}, {queue, kQuiet + 4800, true}, {queue, kQuiet + 9600, false},
          {check, kQuiet + 9600 + kQuiet - 1, false}, {check, kQuiet + 9600 + kQuiet, true}, {queue, 3 * kQuiet, true}}, 6},
        {"a stalled device never pauses",
         {{queue, 96000, false}, {check, 50000, false}, {check, 50000, false}, {check, 50000, false}}, 4},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioPause pause(kRate);
        bool paused = false;
        for (int i = 0; i < c.count; ++i) {
            const auto& a = c.actions[i];
            SCOPED_TRACE(i);
            bool got = a.step == check ? pause.quietCheck(a.sample) : pause.toneQueued(a.sample);
            EXPECT_EQ(got, a.expected);
            paused = a.step == check ? paused || a.expected : false;
            EXPECT_EQ(pause.paused(), paused);
        }
    }
}

}  // namespace
}  // namespace zarvoni
