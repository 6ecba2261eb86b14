// The program's random source: uniform values in [0, 1) from a Mersenne Twister
// (std::mt19937), reseeded from the time of day where the program says so. Tests seed it.
#pragma once

#include <cstdint>

namespace zarvoni {

void seedRandom(std::uint32_t seed);
// Seeds from the emulated PC's time of day (whole seconds since midnight).
void seedRandomFromTimeOfDay();
double randomUniform();

}  // namespace zarvoni
