#include "machine/win_transfer.h"

#include "machine/game_text.h"
#include "machine/machine_state.h"
#include "machine/sound_effects.h"
#include "machine/typed_keys.h"
#include "machine/upper_reels.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "runtime/sound.h"

namespace zarvoni {

namespace {

bool shown(int row, int column) { return row != 0 && column != 0; }

}  // namespace

void countTransfer(double amount, double destinationValue, int sourceRow, int sourceColumn, int destinationRow,
                   int destinationColumn) {
    // Foreground: every tone is heard to its end, which is what paces the count.
    playMusic("MF");
    CountPitch pitch;
    for (double i = 0; i <= amount; ++i) {
        pitch.next();
        // soundOn is read afresh for every tone, so F2 during a count takes effect at once;
        // with sound off a 0 Hz tone keeps the pace.
        playTone(pitch.firstTone_hz() * machineState().soundOn, kCountFirstTone_ticks);
        if (shown(sourceRow, sourceColumn)) printNumberAt(sourceRow, sourceColumn, amount - i);
        if (shown(destinationRow, destinationColumn))
            printNumberAt(destinationRow, destinationColumn, destinationValue + i);
        playTone(pitch.secondTone_hz() * machineState().soundOn, kCountSecondTone_ticks);
        std::string key = typedKey();
        if (isKey(key, keycode::backspace)) {
            if (shown(sourceRow, sourceColumn)) printAt(sourceRow, sourceColumn, kZeroText);
            if (shown(destinationRow, destinationColumn))
                printNumberAt(destinationRow, destinationColumn, destinationValue + amount);
            return;
        }
    }
}

GameState handleWin() {
    MachineState& m = machineState();
    bool alreadyCounted = m.chooserResult == chooser::stepDown;
    if (!alreadyCounted && m.win != 0) playEffect(effect::winArrives);
    if (m.win == 0) {
        printAt(box::winRow, box::winColumn, kZeroText);
        return GameState::idle;
    }
    if (!alreadyCounted) countTransfer(m.win, 0, 0, 0, box::winRow, box::winColumn);
    return GameState::winDecision;
}

void payIntoCoins(double& source, int sourceRow, int sourceColumn) {
    MachineState& m = machineState();
    playEffect(effect::paidIntoCoins);
    countTransfer(source, m.coins, sourceRow, sourceColumn, box::coinsRow, box::coinsColumn);
    m.coins += source;
    source = 0;
    // kept on purpose: NOT-BUGS.md, «The boxes' zero texts have two widths»
    printAt(box::winRow, box::winColumn, kZeroText);
}

}  // namespace zarvoni
