/*
 * Decides by two random draws whether a lower spin is a cris-cross spin, and pays such a spin on
 * row combinations instead of one line. The draw leaves its flag in the shared machine state; the
 * evaluation builds the nine visible cells from the reel positions, sums their pays and picks the
 * next game state.
 */
#include "machine/cris_cross.h"

#include "machine/game_text.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/sound_effects.h"
#include "runtime/colours.h"
#include "runtime/screen.h"
#include "ui/texts.h"

namespace zarvoni {

namespace {

constexpr int kAnnounceRow = 17, kAnnounceColumn = 33;
constexpr int kGameText = colour::lightGrey;
// Also the last index of kCrisCrossPayTable, so the two must grow together.
constexpr Symbol kLastSymbol = 13;

}  // namespace

// Reels count from 1 for lowerCell but from 0 in both arrays.
LowerView lowerView(const std::array<std::int16_t, kReels>& positions) {
    LowerView v{};
    for (int r = 1; r <= kReels; ++r)
        for (int offset = 0; offset < 3; ++offset)
            v[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(offset)] =
                lowerCell(r, positions[static_cast<std::size_t>(r - 1)], offset);
    return v;
}

double crisCrossAmount(const LowerView& view, const std::function<int()>& drawK, std::int16_t& pairDraw10) {
    double total = 0;
    pairDraw10 = 0;
    const auto& r1 = view[0];
    const auto& r2 = view[1];
    const auto& r3 = view[2];
    for (Symbol s = 1; s <= kLastSymbol; ++s) {
        const CrisCrossPay& pay = kCrisCrossPayTable[static_cast<std::size_t>(s)];
        // Each matching cell pair pays by itself: symbol 3 twice on reel 1 and once on reel 2 pays
        // 2 × 20 = 40.
        for (Symbol a : r1)
            for (Symbol b : r2) {
                if (a != s || b != s) continue;
                if (s == kSymbolTimesK) {
                    int k = drawK();
                    pairDraw10 = static_cast<std::int16_t>(k);
                    total += 4.0 * k;
                } else {
                    total += pay.pair;
                }
            }
    }
    // A second pass, because a symbol 10 triple needs pairDraw10 from the finished pair pass. With
    // one pair at k = 2 and a triple at k = 3, the total is 8 + (24 − 8) = 24.
    for (Symbol s = 1; s <= kLastSymbol; ++s) {
        const CrisCrossPay& pay = kCrisCrossPayTable[static_cast<std::size_t>(s)];
        for (Symbol a : r1)
            for (Symbol b : r2)
                for (Symbol c : r3) {
                    if (a != s || b != s || c != s) continue;
                    // kept on purpose: NOT-BUGS.md, «A cris-cross triple of symbol 10 pays less its pair's k»
                    if (s == kSymbolTimesK) total += 8.0 * drawK() - 4.0 * pairDraw10;
                    else total += pay.triple;
                }
    }
    return total;
}

bool crisCrossDrawn() {
    // The second value is drawn only when the first passes.
    if (!crisCrossFirstDrawPasses(randomUniform())) return false;
    // 0.24 gives 4 and passes; 0.25 gives 5 and fails.
    return crisCrossSecondDrawPasses(randomUniform());
}

void crisCrossDraw() {
    MachineState& m = machineState();
    m.crisCross = crisCrossDrawn();
    if (m.crisCross) announceCrisCross();
}

void announceCrisCross() {
    playEffect(effect::crisCross);
    setTextColors(colour::yellow);
    printAt(kAnnounceRow, kAnnounceColumn, text(Text::crisCrossLabel));
    // Back to the usual colour, so later text does not come out yellow.
    setTextColors(kGameText);
}

GameState evaluateCrisCross() {
    MachineState& m = machineState();
    m.spinWin = 0;
    m.spinWin = crisCrossAmount(lowerView(m.lowerPos), drawK, m.pairDraw10);
    if (m.spinWin == 0) {
        // Two losing spins in a row flip the offer there and back, while a win withdraws it.
        m.holdsOffered = !m.holdsOffered;
        return GameState::idle;
    }
    m.win = m.spinWin;
    m.holdsOffered = false;
    return GameState::winArrival;
}

}  // namespace zarvoni
