// A full present of the emulated screen into RGB: what the window does for every frame that
// changed (640 × 480 × 16 graphics, and the 720 × 400 text screen with its 9-dot cells).
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/screen.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;

namespace {

// Renders the shown picture again and again; reports bytes and frames a second.
void renderFrames(benchmark::State& st, Pc& machine) {
    machine.markVideoChanged();
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    for (auto _ : st) {
        machine.render(rgb, width, height, true, true);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * width * height * 3);
    st.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

static void BM_RenderGraphics640x480(benchmark::State& st) {
    zarvoni::testing::HeadlessPc h;
    setScreenMode(ScreenMode::graphics640x480);
    // Every byte of every plane different, so no colour run makes the work easier.
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 80 * 480; ++i) h.machine.planes(p)[i] = static_cast<std::uint8_t>(i * (37 + p * 16) + p * 101);
    renderFrames(st, h.machine);
}
BENCHMARK(BM_RenderGraphics640x480)->Unit(benchmark::kMicrosecond);

static void BM_RenderText720x400(benchmark::State& st) {
    zarvoni::testing::HeadlessPc h;
    setScreenMode(ScreenMode::text80x25);
    std::uint8_t* cells = h.machine.textMemory();
    for (int i = 0; i < 80 * 25; ++i) {
        cells[i * 2] = static_cast<std::uint8_t>(0x80 + i % 0x60);  // Greek letters and box drawing
        cells[i * 2 + 1] = static_cast<std::uint8_t>(i % 0x80);
    }
    renderFrames(st, h.machine);
}
BENCHMARK(BM_RenderText720x400)->Unit(benchmark::kMicrosecond);
