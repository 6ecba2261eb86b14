#include "machine/random.h"

#include <random>

#include "platform/pc.h"

namespace zarvoni {

namespace {
std::mt19937& generator() {
    static std::mt19937 g(5489u);
    return g;
}
}  // namespace

void seedRandom(std::uint32_t seed) { generator().seed(seed); }

void seedRandomFromTimeOfDay() { seedRandom(pc().clockSeed()); }

double randomUniform() {
    // 32 random bits scaled into [0, 1): never 1, evenly spread.
    return static_cast<double>(generator()()) / 4294967296.0;
}

int randomBelow(int n) { return static_cast<int>(randomUniform() * n); }

int drawK() {
    int k = 0;
    while (k < 1) k = randomBelow(26);
    return k;
}

}  // namespace zarvoni
