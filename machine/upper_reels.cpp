#include "machine/upper_reels.h"

#include <string>

#include "config/settings.h"
#include "machine/game_text.h"
#include "machine/lower_reels.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/reel_drawing.h"
#include "machine/sound_effects.h"
#include "machine/spin_rules.h"
#include "machine/typed_keys.h"
#include "machine/win_transfer.h"
#include "runtime/colours.h"
#include "runtime/keys.h"
#include "runtime/pc_access.h"
#include "runtime/screen.h"
#include "runtime/traps.h"

namespace zarvoni {

namespace {

constexpr int kStakeRow = 13, kStakeColumn = 31;
constexpr int kGameText = colour::lightGrey;

int upperAmountOf(Symbol s) {
    for (const UpperPay& pay : kUpperPayTable)
        if (pay.symbol == s) return pay.amount;
    return 0;
}

void drawUpperReels(const std::array<std::int16_t, kReels>& positions, int level) {
    for (int r = 1; r <= kReels; ++r) drawUpperReel(r, positions[static_cast<std::size_t>(r - 1)], level);
}

std::string waitForKey() {
    for (;;) {
        std::string key = pollKey();
        if (!key.empty()) return key;
    }
}

// Both ways into the coins: the take in the chooser and the cash-out above endCoins.
GameState payCreditIntoCoins() {
    // kept on purpose: NOT-BUGS.md, «The boxes' zero texts have two widths»
    payIntoCoins(machineState().upperCredit, box::upperCreditRow, box::upperCreditColumn);
    return GameState::idle;
}

// What the window shows and sounds of an upper spin.
struct UpperScreenShow {
    int level;
    void reelShown(int reel, int p) { drawUpperReel(reel, p, level); }
    void stepDone() { frameStep(); }
    void phaseEnds(int effect) { playEffect(effect); }
};

void spinUpperReels() {
    MachineState& m = machineState();
    UpperScreenShow show{m.stakeLevel};
    upperSpinRules(m.upperPos, settings().upperSpinLimit, show);
}

}  // namespace

UpperView upperView(const std::array<std::int16_t, kReels>& positions, int level) {
    UpperView v{};
    for (int r = 1; r <= kReels; ++r)
        for (int offset = 0; offset < 3; ++offset)
            v[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(offset)] =
                upperCell(r, level, positions[static_cast<std::size_t>(r - 1)], offset);
    return v;
}

double upperViewAmount(const UpperView& view, const std::function<int()>& drawK) {
    double total = 0;
    for (Symbol a : view[0])
        for (Symbol b : view[1])
            for (Symbol c : view[2]) {
                if (a == 0 || a != b || b != c) continue;
                total += a == kSymbolTimesK ? static_cast<double>(kUpperTimesKFactor) * drawK() : upperAmountOf(a);
            }
    return total;
}

std::int16_t maxStakeLevelFor(double credit) {
    if (credit >= 16) return 4;
    if (credit >= 12) return 3;
    if (credit >= 8) return 2;
    return 1;
}

void chooseStake(std::int16_t& level, std::int16_t highestLevel, int row, int column, const StakeLabels& labels,
                 std::int16_t& result, const std::array<std::int16_t, kReels>& positions) {
    if (level > highestLevel) level = highestLevel;
    // The empty cells of this stake show as negatives.
    drawUpperReels(positions, level);
    result = chooser::spin;
    // kept on purpose: NOT-BUGS.md, «The program names the screen in front of the player»
    takeKeysOf(InputContext::upperGame);
    for (;;) {
        // kept on purpose: NOT-BUGS.md, «The stake label stays after the upper game»
        printAt(row, column, labels[static_cast<std::size_t>(level - 1)]);
        std::string key = waitForKey();
        if (key.size() != 1) continue;
        switch (key[0]) {
            case keycode::escape: result = chooser::stepDown; return;
            case keycode::enter: return;
            case 'I':
            case 'i': result = chooser::take; return;
            case ' ':
                level = level == highestLevel ? 1 : static_cast<std::int16_t>(level + 1);
                drawUpperReels(positions, level);
                break;
            default: break;
        }
    }
}

GameState runUpperReels() {
    MachineState& m = machineState();
    m.stakeLevel = 1;
    for (;;) {
        if (m.upperCredit > settings().endCoins) return payCreditIntoCoins();
        if (m.upperCredit < kStakePerLevel) {
            m.win = m.upperCredit;
            printAt(box::upperCreditRow, box::upperCreditColumn, kZeroTextWide);
            printNumberAt(box::winRow, box::winColumn, m.win);
            m.upperCredit = 0;
            return GameState::winArrival;  // handleWin counts it up again in the win box
        }
        m.maxStakeLevel = maxStakeLevelFor(m.upperCredit);
        discardTypedKeys();
        setTextColors(colour::lightMagenta);
        chooseStake(m.stakeLevel, m.maxStakeLevel, kStakeRow, kStakeColumn, kStakeLabels, m.chooserResult, m.upperPos);
        setTextColors(kGameText);

        if (m.chooserResult == chooser::take) return payCreditIntoCoins();
        if (m.chooserResult == chooser::stepDown) {
            countTransfer(m.upperCredit, m.win, box::upperCreditRow, box::upperCreditColumn, box::winRow,
                          box::winColumn);
            m.win = m.upperCredit;
            printAt(box::upperCreditRow, box::upperCreditColumn, kZeroTextWide);
            printNumberAt(box::winRow, box::winColumn, m.win);
            m.upperCredit = 0;
            return GameState::winArrival;  // already counted: handleWin neither sounds nor counts
        }

        playEffect(effect::spinStarts);
        m.upperCredit -= kStakePerLevel * m.stakeLevel;
        printNumberAt(box::upperCreditRow, box::upperCreditColumn, m.upperCredit);
        spinUpperReels();
        m.spinWin = 0;
        m.spinWin = upperViewAmount(upperView(m.upperPos, m.stakeLevel), drawK);
        if (m.spinWin > 0) {
            printNumberAt(box::spinWinRow, box::spinWinColumn, m.spinWin);
            // The clock is monotonic: the pause is the same across midnight.
            waitUntil(clockNow_s() + kUpperWinPause_s);
            serviceTraps();
            countTransfer(m.spinWin, m.upperCredit, box::spinWinRow, box::spinWinColumn, box::upperCreditRow,
                          box::upperCreditColumn);
            m.upperCredit += m.spinWin;
        }
    }
}

}  // namespace zarvoni
