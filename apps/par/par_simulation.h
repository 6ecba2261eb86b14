// The par sheet checked by play: seeded spins through the game's own spin rules and
// evaluations (machine/spin_rules.h, the code the window runs, shown nowhere), with the
// measured figures and their 99.9 % intervals beside the exact ones.
#pragma once

#include <cstdint>
#include <string>

#include "apps/par/par_sheet.h"

namespace zarvoni::par {

// A measured mean and the half-width of its 99.9 % interval, from batch means (spins
// that follow each other are not independent: the holds and reels carry over).
struct Measured {
    double mean = 0;
    double halfWidth = 0;
    bool covers(double exact) const { return exact >= mean - halfWidth && exact <= mean + halfWidth; }
};
inline constexpr double kZ999 = 3.2905267314919255;  // two-sided 99.9 %

struct LowerMeasured {
    HoldPlay play = HoldPlay::keep;
    long spins = 0;
    Measured returnPerCoin, hitRate, hitMiddleLine, hitCrisCross, crisCrossShare, holdsOfferedShare;
    Measured returnGambleDot, returnGambleEnter;
    double sdPerSpin = 0;
};

struct UpperMeasured {
    int stake = 0;
    long spins = 0;
    Measured returnPerStake, hitRate;
    double sdPay = 0;
};

// Plays `spins` lower spins from the start of a game, the generator seeded with `seed`;
// every win is taken (and, for the gamble figures, gambled once each way from the same
// win). The reel tables must be filled.
LowerMeasured simulateLower(HoldPlay play, long spins, std::uint32_t seed, const Settings& settings);
// Plays `spins` upper spins at one stake level from where the program starts the reels.
UpperMeasured simulateUpper(int level, long spins, std::uint32_t seed, const Settings& settings);

// The measured figures beside the exact ones, as a text table.
std::string simulationReport(const ParSheet& sheet, long spins, std::uint32_t seed);

}  // namespace zarvoni::par
