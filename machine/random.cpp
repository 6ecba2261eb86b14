#include "machine/random.h"

#include <random>

#include "platform/run_state.h"
#include "runtime/pc_access.h"

namespace zarvoni {

namespace {
struct RandomSource {
    std::mt19937 generator{5489u};
};
std::mt19937& generator() { return runState<RandomSource>().generator; }
}  // namespace

void seedRandom(std::uint32_t seed) { generator().seed(seed); }

void seedRandomFromTimeOfDay() { seedRandom(static_cast<std::uint32_t>(secondsSinceMidnight())); }

// 32 random bits scaled into [0, 1): never 1, evenly spread.
double randomUniform() { return uniformFromBits(static_cast<std::uint32_t>(generator()())); }

int randomBelow(int n) { return belowFromUniform(randomUniform(), n); }

int drawK() {
    int k = 0;
    while (k < kLeastK) k = randomBelow(kKDraws);
    return k;
}

}  // namespace zarvoni
