// Crc32::update against zlib's crc32 on the same 1 MiB buffer; every way must give zlib's sum.
// Crc32::update takes the carry-less multiplication where the processor has it; the table-driven
// way that every processor can take is measured on its own as well.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "formats/crc32.h"

namespace {

constexpr std::size_t kBufferBytes = 1 << 20;

const std::vector<unsigned char>& buffer() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(kBufferBytes);
        std::mt19937 rng(1);
        for (auto& c : b) c = static_cast<unsigned char>(rng());
        return b;
    }();
    return bytes;
}

std::uint32_t zlibSum() {
    const auto& b = buffer();
    return static_cast<std::uint32_t>(crc32(0, b.data(), static_cast<uInt>(b.size())));
}

std::uint32_t crcUpdateSum() {
    const auto& b = buffer();
    zarvoni::Crc32 crc;
    crc.update(b.data(), b.size());
    return crc.value();
}

std::uint32_t tableSum() { return zarvoni::crcDetail::sumByTables(buffer().data(), buffer().size()); }

void run(benchmark::State& state, std::uint32_t (*sum)()) {
    if (sum() != zlibSum()) {
        std::fprintf(stderr, "sum %08X differs from zlib's %08X\n", sum(), zlibSum());
        std::abort();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(buffer().data());
        benchmark::DoNotOptimize(sum());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBufferBytes));
}

void BM_CrcUpdate1MiB(benchmark::State& state) {
    run(state, crcUpdateSum);
    state.SetLabel(zarvoni::crcDetail::carrylessSumAvailable() ? "carry-less multiplication" : "tables");
}
BENCHMARK(BM_CrcUpdate1MiB);

void BM_CrcTables1MiB(benchmark::State& state) { run(state, tableSum); }
BENCHMARK(BM_CrcTables1MiB);

void BM_ZlibCrc32_1MiB(benchmark::State& state) { run(state, zlibSum); }
BENCHMARK(BM_ZlibCrc32_1MiB);

}  // namespace
