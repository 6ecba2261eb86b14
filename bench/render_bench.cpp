// A full present of the emulated screen into RGB (640 × 480 × 16 graphics, and the 720 × 400
// text screen with its 9-dot cells), beside what the window and the page do for a frame that
// changed: the shown picture's refresh of what differs (a lamp of the gamble lit and put out,
// a blink of text cells).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/shown_picture.h"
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
        for (int i = 0; i < 80 * 480; ++i)
            h.machine.planes(p)[i] = static_cast<std::uint8_t>(i * (37 + p * 16) + p * 101);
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

// A lamp of 48 × 32 pixels lit and put out again, frame after frame, in a full 640 × 480 picture.
static void BM_RefreshGraphicsLamp(benchmark::State& st) {
    zarvoni::testing::HeadlessPc h;
    setScreenMode(ScreenMode::graphics640x480);
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 80 * 480; ++i)
            h.machine.planes(p)[i] = static_cast<std::uint8_t>(i * (37 + p * 16) + p * 101);
    ShownPicture shown;
    shown.refresh(h.machine, 0.0);
    for (auto _ : st) {
        for (int y = 200; y < 232; ++y)
            for (int xb = 30; xb < 36; ++xb) h.machine.planes(1)[y * 80 + xb] ^= 0xFF;
        h.machine.markVideoChanged();
        shown.refresh(h.machine, 0.0);
        benchmark::DoNotOptimize(shown.rgb().data());
    }
    st.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RefreshGraphicsLamp)->Unit(benchmark::kMicrosecond);

// A text screen with a line of blinking cells and the cursor: each turn of a blink phase.
static void BM_RefreshTextBlink(benchmark::State& st) {
    zarvoni::testing::HeadlessPc h;
    setScreenMode(ScreenMode::text80x25);
    std::uint8_t* cells = h.machine.textMemory();
    for (int i = 0; i < 80 * 25; ++i) {
        cells[i * 2] = static_cast<std::uint8_t>(0x80 + i % 0x60);
        cells[i * 2 + 1] = static_cast<std::uint8_t>(i / 80 == 12 && i % 80 >= 30 && i % 80 < 50 ? 0x9E : 0x1E);
    }
    h.machine.markVideoChanged();
    ShownPicture shown;
    double t = 0;
    for (auto _ : st) {
        t += 8.0 / ShownPicture::kFrameHz;  // the cursor's turn, and at every second one the blink's
        shown.refresh(h.machine, t);
        benchmark::DoNotOptimize(shown.rgb().data());
    }
    st.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RefreshTextBlink)->Unit(benchmark::kMicrosecond);
