#include "apps/par/par_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "machine/cris_cross.h"
#include "machine/gamble.h"
#include "machine/lower_reels.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/reels.h"
#include "machine/spin_rules.h"
#include "machine/upper_reels.h"

namespace zarvoni::par {

namespace {

constexpr std::uint64_t kValues = 1ull << 32;

// The first generator value u for which holds(R(u)), for a test that is false below some
// value and true from it on; 2^32 when it never holds.
template <class Test>
std::uint64_t firstValueWhere(Test&& holds) {
    std::uint64_t lo = 0, hi = kValues;
    while (lo < hi) {
        std::uint64_t mid = lo + (hi - lo) / 2;
        if (holds(uniformFromBits(static_cast<std::uint32_t>(mid)))) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

// ---- pays as linear forms in the k draws ----------------------------------------------
// A win is a constant plus a multiple of each k drawn while it is evaluated; the game's
// evaluation is run with chosen k values to read the form off.
struct LinearPay {
    double constant = 0;
    std::vector<double> perK;
};

using Evaluation = std::function<double(const std::function<int()>&)>;

LinearPay linearPay(const Evaluation& evaluate) {
    LinearPay form;
    int draws = 0;
    form.constant = evaluate([&] {
        ++draws;
        return 0;
    });
    for (int j = 0; j < draws; ++j) {
        int call = 0;
        double amount = evaluate([&] { return call++ == j ? 1 : 0; });
        form.perK.push_back(amount - form.constant);
    }
    // The form must give what the rules give for any k: a rule that is not linear in k
    // would need more than this.
    int call = 0;
    double check = evaluate([&] { return 3 + 7 * call++ % 23; });
    double expected = form.constant;
    for (int j = 0; j < draws; ++j) expected += form.perK[static_cast<std::size_t>(j)] * (3 + 7 * j % 23);
    if (std::fabs(check - expected) > 1e-9) throw std::logic_error("a pay is not linear in its k draws");
    return form;
}

Distribution distributionOf(const LinearPay& form, const std::vector<double>& k) {
    Distribution d{{form.constant, 1.0}};
    for (double coefficient : form.perK) {
        if (coefficient == 0) continue;
        Distribution next;
        for (const auto& [amount, p] : d)
            for (std::size_t j = 1; j < k.size(); ++j)
                if (k[j] > 0) next[amount + coefficient * static_cast<double>(j)] += p * k[j];
        d = std::move(next);
    }
    return d;
}

struct PayMoments {
    double mean = 0, square = 0, win = 0;  // E[Y], E[Y²], P(Y > 0)
};
PayMoments momentsOf(const Distribution& d) {
    PayMoments m;
    for (const auto& [amount, p] : d) {
        m.mean += amount * p;
        m.square += amount * amount * p;
        if (amount > 0) m.win += p;
    }
    return m;
}

// ---- reel positions -------------------------------------------------------------------
// How n steps of a reel move it, read off the game's own step, with the odds of n: the
// step counts that move every position alike are taken together.
struct StepGroup {
    double weight = 0;
    std::vector<int> to;  // position after the steps, by position before
};

std::vector<StepGroup> stepGroups(int cells, int spinLimit) {
    std::vector<double> odds = belowOdds(spinLimit);
    std::vector<StepGroup> groups;
    NoShow show;
    for (int n = 0; n < spinLimit; ++n) {
        std::vector<int> to(static_cast<std::size_t>(cells));
        for (int p = 0; p < cells; ++p) {
            ReelPositions pos{static_cast<std::int16_t>(p), 0, 0};
            for (int i = 0; i < n; ++i) stepReels(pos, cells, {true, false, false}, show);
            to[static_cast<std::size_t>(p)] = pos[0];
        }
        bool merged = false;
        for (StepGroup& g : groups)
            if (g.to == to) {
                g.weight += odds[static_cast<std::size_t>(n)];
                merged = true;
                break;
            }
        if (!merged) groups.push_back({odds[static_cast<std::size_t>(n)], to});
    }
    return groups;
}

// Functions and distributions over the positions of three reels.
class PositionSpace {
public:
    PositionSpace(int cells, int spinLimit)
        : cells_(cells), size_(cells * cells * cells), groups_(stepGroups(cells, spinLimit)) {
        // Where each step group takes every position, for each set of reels a phase moves.
        for (int bits = 1; bits < 8; ++bits) {
            auto& maps = moves_[static_cast<std::size_t>(bits)];
            for (const StepGroup& g : groups_) {
                std::vector<int> to(static_cast<std::size_t>(size_));
                for (int i = 0; i < size_; ++i) {
                    ReelPositions p = positions(i);
                    for (int r = 0; r < kReels; ++r)
                        if (bits & (1 << r))
                            p[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(
                                g.to[static_cast<std::size_t>(p[static_cast<std::size_t>(r)])]);
                    to[static_cast<std::size_t>(i)] = index(p[0], p[1], p[2]);
                }
                maps.push_back(std::move(to));
            }
        }
    }
    int size() const { return size_; }
    int index(int p1, int p2, int p3) const { return (p1 * cells_ + p2) * cells_ + p3; }
    ReelPositions positions(int i) const {
        return {static_cast<std::int16_t>(i / (cells_ * cells_)), static_cast<std::int16_t>(i / cells_ % cells_),
                static_cast<std::int16_t>(i % cells_)};
    }

    // Mass moved by one phase (forward), or a function read back through it (backward).
    std::vector<double> phaseForward(const std::vector<double>& a, const ReelSet& reels) const {
        std::vector<double> out(static_cast<std::size_t>(size_), 0.0);
        const auto& maps = moves_[static_cast<std::size_t>(bitsOf(reels))];
        const double* from = a.data();
        double* to = out.data();
        for (std::size_t g = 0; g < maps.size(); ++g) {
            const int* map = maps[g].data();
            double w = groups_[g].weight;
            for (int i = 0; i < size_; ++i) to[map[i]] += w * from[i];
        }
        return out;
    }
    std::vector<double> phaseBackward(const std::vector<double>& f, const ReelSet& reels) const {
        std::vector<double> out(static_cast<std::size_t>(size_), 0.0);
        const auto& maps = moves_[static_cast<std::size_t>(bitsOf(reels))];
        const double* from = f.data();
        double* to = out.data();
        for (std::size_t g = 0; g < maps.size(); ++g) {
            const int* map = maps[g].data();
            double w = groups_[g].weight;
            for (int i = 0; i < size_; ++i) to[i] += w * from[map[i]];
        }
        return out;
    }
    // Reel 1 put to position 0.
    std::vector<double> resetForward(const std::vector<double>& a) const {
        std::vector<double> out(static_cast<std::size_t>(size_), 0.0);
        for (int i = 0; i < size_; ++i)
            out[static_cast<std::size_t>(i % (cells_ * cells_))] += a[static_cast<std::size_t>(i)];
        return out;
    }
    std::vector<double> resetBackward(const std::vector<double>& f) const {
        std::vector<double> out(static_cast<std::size_t>(size_));
        for (int i = 0; i < size_; ++i)
            out[static_cast<std::size_t>(i)] = f[static_cast<std::size_t>(i % (cells_ * cells_))];
        return out;
    }

    std::vector<double> phasesForward(std::vector<double> a, const SpinPlan& plan) const {
        for (int k = 0; k < plan.phaseCount; ++k) a = phaseForward(a, plan.phases[static_cast<std::size_t>(k)].reels);
        return a;
    }
    std::vector<double> phasesBackward(std::vector<double> f, const SpinPlan& plan) const {
        for (int k = plan.phaseCount - 1; k >= 0; --k)
            f = phaseBackward(f, plan.phases[static_cast<std::size_t>(k)].reels);
        return f;
    }

private:
    static int bitsOf(const ReelSet& reels) { return (reels[0] ? 1 : 0) | (reels[1] ? 2 : 0) | (reels[2] ? 4 : 0); }

    int cells_, size_;
    std::vector<StepGroup> groups_;
    std::array<std::vector<std::vector<int>>, 8> moves_;  // [reels as bits][group][position]
};

double maxDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

constexpr int kMaxIterations = 2000;

// ---- the lower game ------------------------------------------------------------------
// The chain's state between spins: the reel positions and holdsOffered. The holds a player
// uses follow from them; the spin's plan from both.
class LowerModel {
public:
    LowerModel(const Settings& settings, double crisCross, const std::vector<double>& k)
        : space_(kLowerCells, settings.lowerSpinLimit), c_(crisCross) {
        std::size_t n = static_cast<std::size_t>(space_.size());
        ordinary_.resize(n);
        cris_.resize(n);
        mean_.resize(n);
        square_.resize(n);
        winChance_.resize(n);
        MachineState& m = machineState();
        for (int i = 0; i < space_.size(); ++i) {
            ReelPositions p = space_.positions(i);
            m.lowerPos = p;
            MiddleRow row = middleRow();
            LowerView view = lowerView(p);
            ordinary_[static_cast<std::size_t>(i)] = distributionOf(
                linearPay([&](const std::function<int()>& drawK) { return middleLineAmount(row, drawK); }), k);
            cris_[static_cast<std::size_t>(i)] = distributionOf(linearPay([&](const std::function<int()>& drawK) {
                                                                    std::int16_t pairDraw10 = 0;
                                                                    return crisCrossAmount(view, drawK, pairDraw10);
                                                                }),
                                                                k);
            PayMoments o = momentsOf(ordinary_[static_cast<std::size_t>(i)]);
            PayMoments x = momentsOf(cris_[static_cast<std::size_t>(i)]);
            mean_[static_cast<std::size_t>(i)] = (1 - c_) * o.mean + c_ * x.mean;
            square_[static_cast<std::size_t>(i)] = (1 - c_) * o.square + c_ * x.square;
            winChance_[static_cast<std::size_t>(i)] = (1 - c_) * o.win + c_ * x.win;
        }
        readHoldsOfferedRule();
    }

    LowerFigures figures(HoldPlay play, double gambleLimit, double enterDoubles) {
        routeSpins(play);
        solveStationary();
        LowerFigures f;
        std::vector<double> arrived = arrivals_[0];
        for (std::size_t i = 0; i < arrived.size(); ++i) arrived[i] += arrivals_[1][i];
        double square = 0;
        for (int i = 0; i < space_.size(); ++i) {
            std::size_t s = static_cast<std::size_t>(i);
            double mass = arrived[s];
            if (mass == 0) continue;
            PayMoments o = momentsOf(ordinary_[s]);
            PayMoments x = momentsOf(cris_[s]);
            f.returnMiddleLine += mass * (1 - c_) * o.mean;
            f.returnCrisCross += mass * c_ * x.mean;
            f.hitMiddleLine += mass * (1 - c_) * o.win;
            f.hitCrisCross += mass * c_ * x.win;
            f.crisCrossMeanPay += mass * x.mean;
            f.crisCrossHitRate += mass * x.win;
            square += mass * square_[s];
            for (const auto& [amount, p] : ordinary_[s]) f.wins[amount] += mass * (1 - c_) * p;
            for (const auto& [amount, p] : cris_[s]) f.wins[amount] += mass * c_ * p;
        }
        for (double p : stationary_[1]) f.holdsOfferedShare += p;
        f.returnPerCoin = f.returnMiddleLine + f.returnCrisCross;
        f.hitRate = f.hitMiddleLine + f.hitCrisCross;
        double mu = f.returnPerCoin;
        f.sdPerSpin = std::sqrt(square - mu * mu);
        f.sdLongRun = std::sqrt(square - mu * mu + 2 * crossCovariance(mu));
        for (const auto& [amount, p] : f.wins) {
            f.returnGambleDot += p * gambledWin(amount, 1.0, gambleLimit);
            f.returnGambleEnter += p * gambledWin(amount, enterDoubles, gambleLimit);
        }
        return f;
    }

private:
    // What holdsOffered becomes after a spin evaluated with holdsOffered `offered`, read
    // from the game's evaluations on a losing and a winning view.
    void readHoldsOfferedRule() {
        MachineState& m = machineState();
        int losing = -1, winning = -1;
        for (int i = 0; i < space_.size() && (losing < 0 || winning < 0); ++i) {
            const Distribution& o = ordinary_[static_cast<std::size_t>(i)];
            const Distribution& x = cris_[static_cast<std::size_t>(i)];
            if (o.size() != 1 || x.size() != 1) continue;
            if (o.begin()->first == 0 && x.begin()->first == 0 && losing < 0) losing = i;
            if (o.begin()->first > 0 && x.begin()->first > 0 && winning < 0) winning = i;
        }
        if (losing < 0 || winning < 0) throw std::logic_error("no plain losing or winning view");
        for (int offered = 0; offered < 2; ++offered)
            for (bool cris : {false, true}) {
                for (int outcome = 0; outcome < 2; ++outcome) {
                    m.lowerPos = space_.positions(outcome ? winning : losing);
                    m.holdsOffered = offered != 0;
                    if (cris) evaluateCrisCross();
                    else evaluateMiddleLine();
                    int& to = outcome ? afterWin_[offered] : afterLoss_[offered];
                    int now = m.holdsOffered ? 1 : 0;
                    if (cris && to != now) throw std::logic_error("the two evaluations leave holds differently");
                    to = now;
                }
            }
    }

    // Which reels the player has held at each position when holds are offered, and the
    // spins that follow: plans that move the reels alike and are evaluated alike are
    // worked out together.
    void routeSpins(HoldPlay play) {
        MachineState& m = machineState();
        moves_.clear();
        auto routeOf = [&](bool offered, const ReelSet& held) {
            SpinPlan plan = spinPlan(offered, held);
            Move move{plan, offered && !plan.clearsHoldsOffered ? 1 : 0};
            std::size_t k = 0;
            while (k < moves_.size() && !(moves_[k].plan.phaseCount == plan.phaseCount &&
                                          moves_[k].plan.phases == plan.phases && moves_[k].seen == move.seen))
                ++k;
            if (k == moves_.size()) moves_.push_back(move);
            return Route{plan.resetReel1, k};
        };
        std::size_t n = static_cast<std::size_t>(space_.size());
        routes_[0].assign(n, routeOf(false, {false, false, false}));
        routes_[1].resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            m.lowerPos = space_.positions(static_cast<int>(i));
            ReelSet held = automaticHolds(middleRow());
            if (play == HoldPlay::release && holdKeyAction(' ', true, held).kind == HoldAction::Kind::release)
                held = {false, false, false};
            routes_[1][i] = routeOf(true, held);
        }
    }

    // One spin from `state` (by holdsOffered): the mass arriving at each position, by the
    // holdsOffered the evaluation sees.
    void spinForward(const std::array<std::vector<double>, 2>& state) {
        std::size_t n = static_cast<std::size_t>(space_.size());
        std::vector<std::vector<double>> start(moves_.size(), std::vector<double>(n, 0.0));
        std::vector<std::vector<double>> reset(moves_.size());  // what first puts reel 1 to 0
        for (int h = 0; h < 2; ++h)
            for (std::size_t i = 0; i < n; ++i) {
                const Route& r = routes_[h][i];
                double mass = state[static_cast<std::size_t>(h)][i];
                if (!r.resetReel1) {
                    start[r.move][i] += mass;
                    continue;
                }
                if (reset[r.move].empty()) reset[r.move].assign(n, 0.0);
                reset[r.move][i] += mass;
            }
        for (std::size_t k = 0; k < moves_.size(); ++k) {
            if (reset[k].empty()) continue;
            std::vector<double> moved = space_.resetForward(reset[k]);
            for (std::size_t i = 0; i < n; ++i) start[k][i] += moved[i];
        }
        for (auto& a : arrivals_) a.assign(n, 0.0);
        for (std::size_t k = 0; k < moves_.size(); ++k) {
            std::vector<double> to = space_.phasesForward(start[k], moves_[k].plan);
            for (std::size_t i = 0; i < n; ++i) arrivals_[static_cast<std::size_t>(moves_[k].seen)][i] += to[i];
        }
    }

    std::array<std::vector<double>, 2> afterEvaluation() const {
        std::size_t n = static_cast<std::size_t>(space_.size());
        std::array<std::vector<double>, 2> next{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
        for (int seen = 0; seen < 2; ++seen)
            for (std::size_t i = 0; i < n; ++i) {
                double mass = arrivals_[static_cast<std::size_t>(seen)][i];
                next[static_cast<std::size_t>(afterWin_[seen])][i] += mass * winChance_[i];
                next[static_cast<std::size_t>(afterLoss_[seen])][i] += mass * (1 - winChance_[i]);
            }
        return next;
    }

    // From the state a game starts in (reels at 1, 1, 1, no holds) to the long run.
    void solveStationary() {
        std::size_t n = static_cast<std::size_t>(space_.size());
        stationary_ = {std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
        stationary_[0][static_cast<std::size_t>(space_.index(1, 1, 1))] = 1;
        for (int it = 0; it < kMaxIterations; ++it) {
            spinForward(stationary_);
            auto next = afterEvaluation();
            double change = std::max(maxDifference(next[0], stationary_[0]), maxDifference(next[1], stationary_[1]));
            stationary_ = std::move(next);
            if (change < 1e-16) {
                spinForward(stationary_);
                return;
            }
        }
        throw std::runtime_error("the lower reels' long run did not settle");
    }

    // Sum over t ≥ 1 of Cov(Y_0, Y_t) in the long run, through u = Σ P^s (g − μ), the
    // excess a state's future spins will pay over the mean.
    double crossCovariance(double mu) {
        std::size_t n = static_cast<std::size_t>(space_.size());
        std::array<std::vector<double>, 2> u{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
        // After a spin evaluated with `seen`: the pay's excess plus the future's.
        auto afterSpin = [&](int seen) {
            std::vector<double> v(n);
            for (std::size_t i = 0; i < n; ++i)
                v[i] = mean_[i] - mu + winChance_[i] * u[static_cast<std::size_t>(afterWin_[seen])][i] +
                       (1 - winChance_[i]) * u[static_cast<std::size_t>(afterLoss_[seen])][i];
            return v;
        };
        for (int it = 0;; ++it) {
            if (it == kMaxIterations) throw std::runtime_error("the lower reels' covariance did not settle");
            std::array<std::vector<double>, 2> after{afterSpin(0), afterSpin(1)};
            std::array<std::vector<double>, 2> next{std::vector<double>(n), std::vector<double>(n)};
            std::vector<std::vector<double>> back(moves_.size());
            for (std::size_t k = 0; k < moves_.size(); ++k)
                back[k] = space_.phasesBackward(after[static_cast<std::size_t>(moves_[k].seen)], moves_[k].plan);
            std::vector<std::vector<double>> reset(moves_.size());
            for (int h = 0; h < 2; ++h)
                for (std::size_t i = 0; i < n; ++i) {
                    const Route& r = routes_[h][i];
                    if (!r.resetReel1) {
                        next[static_cast<std::size_t>(h)][i] = back[r.move][i];
                        continue;
                    }
                    if (reset[r.move].empty()) reset[r.move] = space_.resetBackward(back[r.move]);
                    next[static_cast<std::size_t>(h)][i] = reset[r.move][i];
                }
            // u is only defined up to a constant, which the covariance does not see:
            // measure the change without it.
            double shift = next[0][0] - u[0][0];
            double change = 0;
            for (int h = 0; h < 2; ++h)
                for (std::size_t i = 0; i < n; ++i)
                    change = std::max(change, std::fabs(next[static_cast<std::size_t>(h)][i] -
                                                        u[static_cast<std::size_t>(h)][i] - shift));
            u = std::move(next);
            if (change < 1e-12 && it > 0) break;
        }
        double cross = 0;
        for (int seen = 0; seen < 2; ++seen)
            for (std::size_t i = 0; i < n; ++i) {
                double mass = arrivals_[static_cast<std::size_t>(seen)][i];
                if (mass == 0) continue;
                double w = winChance_[i];
                cross += mass * ((mean_[i] - mu * w) * u[static_cast<std::size_t>(afterWin_[seen])][i] -
                                 mu * (1 - w) * u[static_cast<std::size_t>(afterLoss_[seen])][i]);
            }
        return cross;
    }

    PositionSpace space_;
    double c_;
    std::vector<Distribution> ordinary_, cris_;  // a spin's win at each position
    std::vector<double> mean_, square_, winChance_;
    std::array<int, 2> afterWin_{}, afterLoss_{};  // holdsOffered after, by holdsOffered seen
    struct Move {
        SpinPlan plan;
        int seen = 0;  // holdsOffered as the evaluation sees it
    };
    struct Route {
        bool resetReel1 = false;
        std::size_t move = 0;
    };
    std::vector<Move> moves_;
    std::array<std::vector<Route>, 2> routes_;  // by holdsOffered, position
    std::array<std::vector<double>, 2> stationary_, arrivals_;
};

// ---- the upper game ------------------------------------------------------------------
std::array<UpperFigures, 4> upperFigures(const Settings& settings, const std::vector<double>& k) {
    PositionSpace space(kUpperCells, settings.upperSpinLimit);
    std::size_t n = static_cast<std::size_t>(space.size());
    // The reels are never reset: from where the program starts them to the long run.
    std::vector<double> pi(n, 0.0);
    ReelPositions start = MachineState{}.upperPos;
    pi[static_cast<std::size_t>(space.index(start[0], start[1], start[2]))] = 1;
    for (int it = 0;; ++it) {
        if (it == kMaxIterations) throw std::runtime_error("the upper reels' long run did not settle");
        std::vector<double> next = pi;
        for (const SpinPhase& phase : kUpperSpinPhases) next = space.phaseForward(next, phase.reels);
        double change = maxDifference(next, pi);
        pi = std::move(next);
        if (change < 1e-16) break;
    }
    std::array<UpperFigures, 4> out{};
    for (int level = 1; level <= kStakeLevels; ++level) {
        UpperFigures& f = out[static_cast<std::size_t>(level - 1)];
        f.stake = kStakePerLevel * level;
        double square = 0;
        for (std::size_t i = 0; i < n; ++i) {
            UpperView view = upperView(space.positions(static_cast<int>(i)), level);
            PayMoments m = momentsOf(distributionOf(
                linearPay([&](const std::function<int()>& drawK) { return upperViewAmount(view, drawK); }), k));
            f.meanPay += pi[i] * m.mean;
            square += pi[i] * m.square;
            f.hitRate += pi[i] * m.win;
        }
        f.returnPerStake = f.meanPay / f.stake;
        f.sdPay = std::sqrt(square - f.meanPay * f.meanPay);
    }
    return out;
}

}  // namespace

std::vector<double> belowOdds(int n) {
    std::vector<double> odds(static_cast<std::size_t>(n));
    std::uint64_t from = 0;
    for (int j = 0; j < n; ++j) {
        std::uint64_t to = firstValueWhere([&](double r) { return belowFromUniform(r, n) > j; });
        odds[static_cast<std::size_t>(j)] = static_cast<double>(to - from) / kDrawValues;
        from = to;
    }
    return odds;
}

std::vector<double> kOdds() {
    std::vector<double> below = belowOdds(kKDraws);
    std::vector<double> k(below.size(), 0.0);
    static_assert(kLeastK == 1, "the draws below kLeastK are the one draw 0");
    for (std::size_t j = kLeastK; j < below.size(); ++j) k[j] = below[j] / (1 - below[0]);
    return k;
}

const char* holdPlayName(HoldPlay play) { return play == HoldPlay::keep ? "keep the holds" : "release the holds"; }

double gambledWin(double w, double p, double limit) {
    double expected = w;
    while (w > 0 && w <= limit) {
        w *= 2;
        expected *= 2 * p;
    }
    return expected;
}

double volatilityIndex(const LowerFigures& f) { return kVolatilityZ * f.sdLongRun; }
double spinsToOnePercent(const LowerFigures& f) {
    double v = volatilityIndex(f) / 0.01;
    return v * v;
}

ParSheet computeParSheet(const Settings& settings) {
    // The game's evaluations work on the machine's state: it is lent for the sums and given back.
    MachineState before = machineState();
    ParSheet sheet;
    sheet.settings = settings;
    sheet.crisCrossFirstCount = kValues - firstValueWhere(crisCrossFirstDrawPasses);
    sheet.crisCrossSecondCount = firstValueWhere([](double r) { return !crisCrossSecondDrawPasses(r); });
    sheet.crisCrossChance = static_cast<double>(sheet.crisCrossFirstCount) / kDrawValues *
                            (static_cast<double>(sheet.crisCrossSecondCount) / kDrawValues);
    sheet.enterDoublesCount = firstValueWhere([](double r) { return stopPushesLight(r, true, true); });
    sheet.enterDoubles = static_cast<double>(sheet.enterDoublesCount) / kDrawValues;
    sheet.dotDoubles =
        static_cast<double>(firstValueWhere([](double r) { return stopPushesLight(r, true, false); })) / kDrawValues;
    std::vector<double> k = kOdds();
    for (std::size_t j = 0; j < k.size(); ++j) sheet.meanK += static_cast<double>(j) * k[j];

    LowerModel lower(settings, sheet.crisCrossChance, k);
    for (HoldPlay play : kHoldPlays)
        sheet.lower[static_cast<std::size_t>(play)] = lower.figures(play, settings.gambleLimit, sheet.enterDoubles);
    sheet.upper = upperFigures(settings, k);
    machineState() = before;
    return sheet;
}

}  // namespace zarvoni::par

namespace zarvoni::par {

namespace {

std::string format(const char* f, double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, x);
    return buf;
}
std::string percent(double x) { return format("%.6f %%", 100 * x); }
std::string oneIn(double p) { return p > 0 ? format("1 in %.4f", 1 / p) : "never"; }
std::string number(double x) { return format("%.6f", x); }
std::string whole(double x) { return format("%.0f", x); }

constexpr std::size_t kCommonWins = 12;

template <class Cell>
std::string lowerRow(const char* name, const ParSheet& s, Cell&& cell) {
    std::string row = std::string("| ") + name;
    for (HoldPlay play : kHoldPlays) row += " | " + cell(s.lower[static_cast<std::size_t>(play)]);
    return row + " |\n";
}

}  // namespace

std::string parSheetMarkdown(const ParSheet& s) {
    std::string md;
    md += "# Zarvoni's par sheet\n\n";
    md +=
        "What the machine pays back for every coin, how often it pays and how much its pay swings, worked out "
        "exactly from the game's own reel strips, pay tables and rules. This file is made by the program "
        "`zarvoni-par` (`build/bin/zarvoni-par --write docs/PAR-SHEET.md`); a test fails when the game's tables "
        "or rules no longer give these figures.\n\n";
    md += "The machine's settings: each phase of a lower spin moves its reels 0 to " +
          std::to_string(s.settings.lowerSpinLimit - 1) + " steps, of an upper spin 0 to " +
          std::to_string(s.settings.upperSpinLimit - 1) + " steps; wins up to " +
          std::to_string(s.settings.gambleLimit) + " may be gambled; an upper credit above " +
          std::to_string(s.settings.endCoins) + " is paid out. Other settings give other figures.\n\n";

    md += "## Lower reels\n\n";
    md +=
        "Every spin costs one coin. After a spin that loses, the machine offers holds on the next spin and holds "
        "matching reels itself. *Keep the holds*: the player spins with the holds the machine makes. *Release "
        "the holds*: the player presses Space before every spin, so every spin turns all three reels.\n\n";
    md += "| | keep the holds | release the holds |\n|---|---:|---:|\n";
    md += lowerRow("return per coin", s, [](const LowerFigures& f) { return percent(f.returnPerCoin); });
    md += lowerRow("… from the middle line", s, [](const LowerFigures& f) { return percent(f.returnMiddleLine); });
    md += lowerRow("… from cris-cross spins", s, [](const LowerFigures& f) { return percent(f.returnCrisCross); });
    md += lowerRow("a spin wins", s,
                   [](const LowerFigures& f) { return percent(f.hitRate) + " (" + oneIn(f.hitRate) + ")"; });
    md += lowerRow("… on the middle line", s, [](const LowerFigures& f) {
        return percent(f.hitMiddleLine) + " (" + oneIn(f.hitMiddleLine) + ")";
    });
    md += lowerRow("… on a cris-cross spin", s,
                   [](const LowerFigures& f) { return percent(f.hitCrisCross) + " (" + oneIn(f.hitCrisCross) + ")"; });
    md += lowerRow("spins played with holds offered", s,
                   [](const LowerFigures& f) { return percent(f.holdsOfferedShare); });
    md +=
        lowerRow("standard deviation of one spin's win", s, [](const LowerFigures& f) { return number(f.sdPerSpin); });
    md += lowerRow("standard deviation per spin over a session", s,
                   [](const LowerFigures& f) { return number(f.sdLongRun); });
    md += lowerRow("volatility index (90 %)", s, [](const LowerFigures& f) { return number(volatilityIndex(f)); });
    md += lowerRow("spins until the average return is within ± 1 % of it (90 %)", s,
                   [](const LowerFigures& f) { return whole(spinsToOnePercent(f)); });
    md +=
        "\nThe return is what the machine pays back on average for every coin played, before the gamble. "
        "The standard deviation says how much one spin's win swings around that average, in coins. Spins "
        "that follow each other are not independent (the reels go on from where they stopped, and holds "
        "follow a losing spin), so over a session the swing per spin is the second figure, which sets the "
        "volatility index: after n spins a player's average return lies within the return ± index / √n "
        "coins per coin nine times in ten, and within ± 1 % (0.01 coins per coin) after (index / 0.01)² "
        "spins.\n\n";

    md += "The wins that come most often, and the largest a spin can pay:\n\n";
    md += "| win | keep the holds | release the holds |\n|---:|---:|---:|\n";
    {
        const Distribution& keep = s.lower[static_cast<std::size_t>(HoldPlay::keep)].wins;
        const Distribution& release = s.lower[static_cast<std::size_t>(HoldPlay::release)].wins;
        std::vector<std::pair<double, double>> byChance;  // (chance, amount)
        for (const auto& [amount, p] : keep)
            if (amount > 0) byChance.emplace_back(p, amount);
        std::sort(byChance.begin(), byChance.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        if (byChance.size() > kCommonWins) byChance.resize(kCommonWins);
        std::sort(byChance.begin(), byChance.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        auto chanceOf = [](const Distribution& d, double amount) {
            auto it = d.find(amount);
            return it == d.end() ? 0.0 : it->second;
        };
        for (const auto& [p, amount] : byChance)
            md += "| " + whole(amount) + " | " + oneIn(p) + " | " + oneIn(chanceOf(release, amount)) + " |\n";
        double largest = std::max(keep.rbegin()->first, release.rbegin()->first);
        md += "| " + whole(largest) + " (the largest) | " + oneIn(chanceOf(keep, largest)) + " | " +
              oneIn(chanceOf(release, largest)) + " |\n\n";
    }

    md += "## Cris-cross\n\n";
    md +=
        "At the start of every spin the machine draws whether it is a cris-cross spin: then every pair of equal "
        "symbols in any rows of reels 1 and 2 pays, and every three equal symbols in any rows of all three "
        "reels.\n\n";
    md += "| | keep the holds | release the holds |\n|---|---:|---:|\n";
    md += lowerRow("chance of a cris-cross spin", s, [&](const LowerFigures&) {
        return percent(s.crisCrossChance) + " (" + oneIn(s.crisCrossChance) + ")";
    });
    md += lowerRow("a cris-cross spin wins", s, [](const LowerFigures& f) { return percent(f.crisCrossHitRate); });
    md +=
        lowerRow("mean pay of a cris-cross spin", s, [](const LowerFigures& f) { return number(f.crisCrossMeanPay); });
    md += "\nThe chance is exactly " + std::to_string(s.crisCrossFirstCount) + "/2³² × " +
          std::to_string(s.crisCrossSecondCount) + "/2³², the share of the random values that pass its two draws.\n\n";

    md += "## Upper reels\n\n";
    md +=
        "A win carried up is played on the upper reels at a stake of 4, 8, 12 or 16 a spin. The stake fills more "
        "cells of the strips with symbols.\n\n";
    md +=
        "The upper reels are never set back: they go on from where they stopped, and in the long run every "
        "position is as likely as any other.\n\n";
    md +=
        "| stake | return per stake | mean pay of a spin | a spin wins | standard deviation of the pay | … per coin "
        "staked |\n|---:|---:|---:|---:|---:|---:|\n";
    for (const UpperFigures& f : s.upper)
        md += "| " + std::to_string(f.stake) + " | " + percent(f.returnPerStake) + " | " + number(f.meanPay) + " | " +
              percent(f.hitRate) + " (" + oneIn(f.hitRate) + ") | " + number(f.sdPay) + " | " +
              number(f.sdPay / f.stake) + " |\n";
    md += "\n";

    md += "## Gamble\n\n";
    md +=
        "A win up to the gamble limit can be gambled: stopping the climbing light on a lamp of the winning pair "
        "doubles it, on any other lamp loses it.\n\n";
    md += "| stopping the light | the win is doubled | a stop makes of a win, on average |\n|---|---:|---:|\n";
    md += "| with \".\" on a winning lamp | " + percent(s.dotDoubles) + " | × " + number(2 * s.dotDoubles) + " |\n";
    md += "| with Enter on a winning lamp | " + percent(s.enterDoubles) + " | × " + number(2 * s.enterDoubles) + " |\n";
    md += "| with either key on a losing lamp | 0 % | × 0 |\n\n";
    md += "Enter on a winning lamp doubles only when the stop's draw is among the lowest 35 % (" +
          std::to_string(s.enterDoublesCount) +
          " of the 2³² values); otherwise the light is pushed on to a losing "
          "lamp.\n\n";
    md +=
        "A player who gambles every win, stopping on a winning lamp each time, until it is above the limit, and "
        "then takes it (the figures take the stop to land on the lamp and pair the player sees; the pair "
        "changes every second, so a stop just as it changes can land on the other pair):\n\n";
    md += "| | keep the holds | release the holds |\n|---|---:|---:|\n";
    md += lowerRow("return per coin, stopping with \".\"", s,
                   [](const LowerFigures& f) { return percent(f.returnGambleDot); });
    md += lowerRow("return per coin, stopping with Enter", s,
                   [](const LowerFigures& f) { return percent(f.returnGambleEnter); });
    md += "\n";

    md += "## How the figures are worked out\n\n";
    md +=
        "- Every random draw of the game is counted over all 2³² values of its generator, through the game's "
        "own mapping: a phase of 0 to " +
        std::to_string(s.settings.lowerSpinLimit - 1) +
        " steps is therefore not quite even, and k, the factor of symbol 10's wins, averages " +
        format("%.9f", s.meanK) + ".\n";
    md +=
        "- The reels go on from where they stopped and the holds depend on the last spin, so the spins form a "
        "chain: the figures are those of its long run, over every reel position and hold the machine can be "
        "in, whatever position a game starts from.\n";
    md +=
        "- They are exact to the digits shown. A real evening at the machine is one sequence of the generator "
        "(seeded from the time of day each time the menu shows) and lands near them, not on them; "
        "`zarvoni-par --simulate N` plays N spins through the game's own code and shows how near.\n";
    return md;
}

}  // namespace zarvoni::par
