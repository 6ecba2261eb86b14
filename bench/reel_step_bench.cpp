// The drawing work of the spins: one step of the three lower reels (nine sprites) and a
// whole spin, without the 70 Hz pacing the window adds.
#include <benchmark/benchmark.h>

#include "machine/machine_state.h"
#include "machine/reel_drawing.h"
#include "machine/reels.h"
#include "runtime/screen.h"
#include "tests/machine/machine_fixture.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;

namespace {

struct SpinBench {
    zarvoni::testing::HeadlessPc h;
    SpinBench() {
        fillReelTables();
        zarvoni::testing::fillTestSprites();
        setScreenMode(ScreenMode::graphics640x480);
    }
};

}  // namespace

static void BM_StepThreeLowerReels(benchmark::State& st) {
    SpinBench b;
    const ReelSet all{true, true, true};
    for (auto _ : st) {
        stepLowerReels(all);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepThreeLowerReels);

// The longest lower spin: three phases of 69 steps (3, 2 and 1 reels).
static void BM_LongestLowerSpin(benchmark::State& st) {
    SpinBench b;
    for (auto _ : st) {
        runLowerPhase({true, true, true}, 69);
        runLowerPhase({false, true, true}, 69);
        runLowerPhase({false, false, true}, 69);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LongestLowerSpin)->Unit(benchmark::kMicrosecond);
