// The title picture: loadGifImage onto the emulated 640 × 480 screen, next to giflib
// decoding the same file into a pixel array. Both open and read the file every time.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/gif_decoder.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;

namespace {

std::string titlePicture() { return zarvoni::testing::sourceDir() + "/assets/data/ZARVONI.OVL"; }

}  // namespace

static void BM_LoadGifImageTitle(benchmark::State& st) {
    zarvoni::testing::HeadlessPc h;
    h.machine.setVideoMode(VideoMode::graphics640x480x16);
    for (auto _ : st) {
        std::string name = titlePicture();
        std::int16_t xScale = -1, yScale = -1;
        GifResult r = loadGifImage(name, 2, 0, 1, 1, xScale, yScale);
        if (r != GifResult::drawn) st.SkipWithError("the title picture did not decode");
        benchmark::DoNotOptimize(h.machine.planes(0));
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * 640 * 480);
}
BENCHMARK(BM_LoadGifImageTitle)->Unit(benchmark::kMicrosecond);

static void BM_GiflibDecodeTitle(benchmark::State& st) {
    std::vector<std::uint8_t> pixels(640 * 480);
    for (auto _ : st) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(titlePicture().c_str(), &error);
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
            st.SkipWithError("giflib cannot read the title picture");
            if (gif) DGifCloseFile(gif, &error);
            break;
        }
        const SavedImage& image = gif->SavedImages[0];
        std::memcpy(pixels.data(), image.RasterBits,
                    std::min<std::size_t>(pixels.size(),
                                          static_cast<std::size_t>(image.ImageDesc.Width * image.ImageDesc.Height)));
        DGifCloseFile(gif, &error);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * 640 * 480);
}
BENCHMARK(BM_GiflibDecodeTitle)->Unit(benchmark::kMicrosecond);
