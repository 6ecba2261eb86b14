// The program's random source: uniform values in [0, 1) from a Mersenne Twister
// (std::mt19937), reseeded from the time of day where the program says so. Tests seed it.
#pragma once

#include <cstdint>

namespace zarvoni {

void seedRandom(std::uint32_t seed);
// Seeds from the emulated PC's time of day (whole seconds since midnight).
void seedRandomFromTimeOfDay();
double randomUniform();

// How the generator's 32 bits become R, and R a whole number below n: the mappings the two
// functions above use, so that the exact odds of every draw can be counted from them.
constexpr double uniformFromBits(std::uint32_t bits) { return static_cast<double>(bits) / 4294967296.0; }
constexpr int belowFromUniform(double r, int n) { return static_cast<int>(r * n); }

// floor(R × n) for a fresh R: a whole number from 0 to n − 1 (a reel phase's step count).
int randomBelow(int n);
// k, the factor of symbol 10's wins: floor(R × kKDraws) drawn again until it is at least
// kLeastK, so 1 to 25.
inline constexpr int kKDraws = 26, kLeastK = 1;
int drawK();

}  // namespace zarvoni
