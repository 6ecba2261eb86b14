#include "apps/par/par_simulation.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "machine/gamble.h"
#include "machine/lower_reels.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/spin_rules.h"
#include "machine/upper_reels.h"

namespace zarvoni::par {

namespace {

constexpr long kBatches = 1000;

// The mean of one value per spin, and its interval from the means of consecutive batches.
class BatchMean {
public:
    explicit BatchMean(long spins) : batchSize_(spins >= 2 * kBatches ? spins / kBatches : 1) {}
    void add(double value) {
        total_ += value;
        square_ += value * value;
        ++count_;
        batch_ += value;
        if (++inBatch_ == batchSize_) {
            batchMeans_.push_back(batch_ / static_cast<double>(batchSize_));
            batch_ = 0;
            inBatch_ = 0;
        }
    }
    Measured measured() const {
        Measured m;
        if (count_ == 0) return m;
        m.mean = total_ / static_cast<double>(count_);
        std::size_t b = batchMeans_.size();
        if (b < 2) return m;
        double mean = 0, var = 0;
        for (double x : batchMeans_) mean += x;
        mean /= static_cast<double>(b);
        for (double x : batchMeans_) var += (x - mean) * (x - mean);
        var /= static_cast<double>(b - 1);
        m.halfWidth = kZ999 * std::sqrt(var / static_cast<double>(b));
        return m;
    }
    double sd() const {
        if (count_ == 0) return 0;
        double mean = total_ / static_cast<double>(count_);
        return std::sqrt(std::max(0.0, square_ / static_cast<double>(count_) - mean * mean));
    }

private:
    long batchSize_;
    double total_ = 0, square_ = 0, batch_ = 0;
    long count_ = 0, inBatch_ = 0;
    std::vector<double> batchMeans_;
};

// A player who stops the light on a lamp of the winning pair, with Enter or ".", while the
// win is not above the limit; the stop's draw and the push as the gamble makes them.
double gambleOnWinningLamps(double win, bool byEnter, double limit) {
    MachineState& m = machineState();
    while (win > 0 && win <= limit) {
        m.winningPair = 2;
        m.lampPos = 2;
        if (stopPushesLight(randomUniform(), lampInWinningPair(m.lampPos, m.winningPair), byEnter))
            m.lampPos = static_cast<std::int16_t>(m.lampPos == 4 ? 1 : m.lampPos + 1);
        win = lampInWinningPair(m.lampPos, m.winningPair) ? 2 * win : 0;
    }
    return win;
}

void printRow(std::string& out, const char* name, double exact, const Measured& m) {
    char line[200];
    std::snprintf(line, sizeof line, "| %-34s | %12.6f | %12.6f | ± %10.6f | %s |\n", name, exact, m.mean, m.halfWidth,
                  m.covers(exact) ? "yes" : "NO");
    out += line;
}

void printPlain(std::string& out, const char* name, double exact, double measured) {
    char line[200];
    std::snprintf(line, sizeof line, "| %-34s | %12.6f | %12.6f | %12s | %s |\n", name, exact, measured, "", "");
    out += line;
}

const char* kTableHead =
    "| figure                             |        exact |     measured | 99.9 % interval | inside |\n"
    "|---|---:|---:|---:|---|\n";

}  // namespace

LowerMeasured simulateLower(HoldPlay play, long spins, std::uint32_t seed, const Settings& settings) {
    machineState() = MachineState{};
    seedRandom(seed);
    MachineState& m = machineState();
    m.coins = static_cast<double>(spins);
    NoShow show;
    BatchMean pay(spins), hit(spins), hitMiddle(spins), hitCris(spins), cris(spins), offered(spins), dot(spins),
        enter(spins);
    double limit = settings.gambleLimit;
    for (long i = 0; i < spins; ++i) {
        // The idle state: the machine's holds, then the player's choice.
        if (m.holdsOffered) {
            m.held = automaticHolds(middleRow());
            if (play == HoldPlay::release && holdKeyAction(' ', true, m.held).kind == HoldAction::Kind::release)
                m.held = {false, false, false};
        }
        offered.add(m.holdsOffered ? 1 : 0);
        double win = lowerSpinRules(settings.lowerSpinLimit, show) == GameState::winArrival ? m.win : 0;
        m.win = 0;
        pay.add(win);
        hit.add(win > 0 ? 1 : 0);
        hitMiddle.add(win > 0 && !m.crisCross ? 1 : 0);
        hitCris.add(win > 0 && m.crisCross ? 1 : 0);
        cris.add(m.crisCross ? 1 : 0);
        dot.add(win > 0 ? gambleOnWinningLamps(win, false, limit) : 0);
        enter.add(win > 0 ? gambleOnWinningLamps(win, true, limit) : 0);
    }
    LowerMeasured r;
    r.play = play;
    r.spins = spins;
    r.returnPerCoin = pay.measured();
    r.hitRate = hit.measured();
    r.hitMiddleLine = hitMiddle.measured();
    r.hitCrisCross = hitCris.measured();
    r.crisCrossShare = cris.measured();
    r.holdsOfferedShare = offered.measured();
    r.returnGambleDot = dot.measured();
    r.returnGambleEnter = enter.measured();
    r.sdPerSpin = pay.sd();
    return r;
}

UpperMeasured simulateUpper(int level, long spins, std::uint32_t seed, const Settings& settings) {
    seedRandom(seed);
    ReelPositions positions = MachineState{}.upperPos;
    NoShow show;
    BatchMean ret(spins), hit(spins);
    int stake = kStakePerLevel * level;
    for (long i = 0; i < spins; ++i) {
        upperSpinRules(positions, settings.upperSpinLimit, show);
        double pay = upperViewAmount(upperView(positions, level), drawK);
        ret.add(pay / stake);
        hit.add(pay > 0 ? 1 : 0);
    }
    UpperMeasured r;
    r.stake = stake;
    r.spins = spins;
    r.returnPerStake = ret.measured();
    r.hitRate = hit.measured();
    r.sdPay = ret.sd() * stake;
    return r;
}

std::string simulationReport(const ParSheet& sheet, long spins, std::uint32_t seed) {
    std::string out;
    char line[200];
    for (HoldPlay play : kHoldPlays) {
        const LowerFigures& f = sheet.lower[static_cast<std::size_t>(play)];
        LowerMeasured m = simulateLower(play, spins, seed, sheet.settings);
        std::snprintf(line, sizeof line, "Lower reels, %s: %ld spins, seed %u\n\n", holdPlayName(play), spins, seed);
        out += line;
        out += kTableHead;
        printRow(out, "return per coin", f.returnPerCoin, m.returnPerCoin);
        printRow(out, "hit frequency", f.hitRate, m.hitRate);
        printRow(out, "hits of the middle line", f.hitMiddleLine, m.hitMiddleLine);
        printRow(out, "hits of the cris-cross", f.hitCrisCross, m.hitCrisCross);
        printRow(out, "cris-cross spins", sheet.crisCrossChance, m.crisCrossShare);
        printRow(out, "spins with holds offered", f.holdsOfferedShare, m.holdsOfferedShare);
        printRow(out, "return, gambling with \".\"", f.returnGambleDot, m.returnGambleDot);
        printRow(out, "return, gambling with Enter", f.returnGambleEnter, m.returnGambleEnter);
        printPlain(out, "SD of one spin's win", f.sdPerSpin, m.sdPerSpin);
        // The interval the exact figures give for this many spins.
        double half = kZ999 * f.sdLongRun / std::sqrt(static_cast<double>(spins));
        std::snprintf(line, sizeof line,
                      "\nExact long-run SD %.6f: the return of %ld spins lies within %.6f ± %.6f (99.9 %%): %s\n\n",
                      f.sdLongRun, spins, f.returnPerCoin, half,
                      std::fabs(m.returnPerCoin.mean - f.returnPerCoin) <= half ? "yes" : "NO");
        out += line;
    }
    for (int level = 1; level <= 4; ++level) {
        const UpperFigures& f = sheet.upper[static_cast<std::size_t>(level - 1)];
        UpperMeasured m = simulateUpper(level, spins, seed + static_cast<std::uint32_t>(level), sheet.settings);
        std::snprintf(line, sizeof line, "Upper reels, stake %d: %ld spins, seed %u\n\n", f.stake, spins,
                      seed + static_cast<std::uint32_t>(level));
        out += line;
        out += kTableHead;
        printRow(out, "return per stake", f.returnPerStake, m.returnPerStake);
        printRow(out, "hit frequency", f.hitRate, m.hitRate);
        printPlain(out, "SD of one spin's pay", f.sdPay, m.sdPay);
        out += "\n";
    }
    return out;
}

}  // namespace zarvoni::par
