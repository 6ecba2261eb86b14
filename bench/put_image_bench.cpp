// putImage of a 32 × 32 sprite, next to a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "runtime/screen.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;

static void BM_PutImage32x32(benchmark::State& st) {
    zarvoni::testing::HeadlessPc h;
    setScreenMode(ScreenMode::graphics640x480);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) plotPixel(x, y, (x + y) & 15);
    Picture pic;
    captureImage(0, 0, 31, 31, pic);
    int x = static_cast<int>(st.range(0));
    for (auto _ : st) {
        putImage(x, 100, pic, PutAction::copy);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * static_cast<std::int64_t>(pic.size()));
}
BENCHMARK(BM_PutImage32x32)->Arg(96)->Arg(101)->Arg(110);  // byte-aligned, shifted, the lamps' x

static void BM_CopySpriteBytes(benchmark::State& st) {
    std::vector<std::uint8_t> src(516, 0x5A), dst(640 * 480 / 2);
    for (auto _ : st) {
        for (int row = 0; row < 32; ++row)
            for (int p = 0; p < 4; ++p)
                std::memcpy(&dst[static_cast<std::size_t>(p * 38400 + row * 80)],
                            &src[4 + static_cast<std::size_t>((row * 4 + p) * 4)], 4);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * 516);
}
BENCHMARK(BM_CopySpriteBytes);
