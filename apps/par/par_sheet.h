// The machine's par sheet: what it pays back, how often and how unevenly, computed exactly
// from the game's own tables and rules (machine/), and the text of docs/PAR-SHEET.md.
//
// Exact here means: every draw of the generator is counted over its 2^32 values through the
// game's own mapping (so a floor(R × 70) step count is not quite uniform, and the figures
// say so in their last digits), the reel positions and the offered holds carried from spin
// to spin form a Markov chain whose long-run distribution is solved, and every k of symbol
// 10 is counted over its 25 values. What is not modelled: the generator's own sequence is
// taken as independent uniform values; a real run depends on its seed (the time of day).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/settings.h"

namespace zarvoni::par {

// ---- counting the draws ---------------------------------------------------------------
inline constexpr double kDrawValues = 4294967296.0;  // 2^32 values of the generator

// P(floor(R × n) = j) for j = 0..n − 1, counted over the generator's values.
std::vector<double> belowOdds(int n);
// P(k = j) for j = 0..25 (0 never): k is floor(R × 26) drawn until it is at least 1.
std::vector<double> kOdds();

// Amount → probability.
using Distribution = std::map<double, double>;

// ---- the figures ----------------------------------------------------------------------
// The two ways of playing the lower reels when holds are offered.
enum class HoldPlay : std::uint8_t {
    keep,     // keep the holds the machine makes, add none
    release,  // Space before every spin: every spin moves all reels
};
inline constexpr std::array<HoldPlay, 2> kHoldPlays = {HoldPlay::keep, HoldPlay::release};
const char* holdPlayName(HoldPlay play);

struct LowerFigures {
    double returnPerCoin = 0;  // mean win per spin (a spin costs one coin)
    double returnMiddleLine = 0, returnCrisCross = 0;
    double hitRate = 0;  // P(a spin wins)
    double hitMiddleLine = 0, hitCrisCross = 0;
    double crisCrossMeanPay = 0;   // mean win of a cris-cross spin
    double crisCrossHitRate = 0;   // P(a cris-cross spin wins)
    double holdsOfferedShare = 0;  // share of spins played with holds offered
    double sdPerSpin = 0;          // of one spin's win
    double sdLongRun = 0;          // per spin, over a long session: sqrt(lim Var(sum) / n)
    Distribution wins;             // one spin's win, 0 included
    // A player who stops the light on a winning lamp with "." / Enter while the win is not
    // above the gamble limit, and takes it then.
    double returnGambleDot = 0, returnGambleEnter = 0;
};

struct UpperFigures {
    int stake = 0;
    double meanPay = 0, returnPerStake = 0, hitRate = 0, sdPay = 0;
};

struct ParSheet {
    Settings settings;
    double crisCrossChance = 0;
    std::uint64_t crisCrossFirstCount = 0, crisCrossSecondCount = 0;  // of 2^32 values each
    double enterDoubles = 0;                                          // P(a stop with Enter on a winning lamp doubles)
    std::uint64_t enterDoublesCount = 0;
    double dotDoubles = 0;
    double meanK = 0;
    std::array<LowerFigures, 2> lower;  // by HoldPlay
    std::array<UpperFigures, 4> upper;  // by stake level − 1
};

// The reel tables must be filled (fillReelTables).
ParSheet computeParSheet(const Settings& settings);

// How many spins until the average return is within ±1 percentage point of the par with
// 90 % confidence, and the volatility index (1.645 × the long-run SD).
inline constexpr double kVolatilityZ = 1.6448536269514722;
double volatilityIndex(const LowerFigures& f);
double spinsToOnePercent(const LowerFigures& f);

// What the gamble makes of one win w for a player who stops on a winning lamp (each stop
// doubling with probability p) until the win is above the limit.
double gambledWin(double w, double p, double limit);

std::string parSheetMarkdown(const ParSheet& sheet);

}  // namespace zarvoni::par
