#include "machine/gamble.h"

#include <string>

#include "config/settings.h"
#include "machine/game_text.h"
#include "machine/lamps.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/sound_effects.h"
#include "machine/typed_keys.h"
#include "machine/win_transfer.h"
#include "runtime/keys.h"
#include "runtime/pc_access.h"
#include "runtime/screen.h"
#include "runtime/traps.h"
#include "ui/texts.h"
#include "ui/yes_no.h"

namespace zarvoni {

namespace {

constexpr int kQuestionRow = 13, kQuestionColumn = 30;

void timerOn() { setTrapState(Trap::timer, TrapState::on); }
void timerOff() { setTrapState(Trap::timer, TrapState::off); }

bool litLampWins() {
    const MachineState& m = machineState();
    return lampInWinningPair(m.lampPos, m.winningPair);
}

// Enter or "." stopped the light.
GameState stopTheLight(bool byEnter) {
    MachineState& m = machineState();
    discardTypedKeys();
    // kept on purpose: NOT-BUGS.md, «Enter doubles a gamble only about 35 % of the time»
    if (stopPushesLight(randomUniform(), litLampWins(), byEnter)) lampStep();
    // The one-second event may have flipped the pair meanwhile: the test uses it as it is now.
    // kept on purpose: NOT-BUGS.md, «The gamble drops keys typed ahead»
    if (litLampWins()) {
        playEffect(effect::gambleDoubles);
        m.win = 2 * m.win;
        printNumberAt(box::winRow, box::winColumn, m.win);
        return GameState::winDecision;
    }
    timerOff();
    printAt(box::winRow, box::winColumn, kZeroText);
    playEffect(effect::gambleLoses);
    m.win = 0;
    return GameState::idle;
}

}  // namespace

GameState winDecision() {
    MachineState& m = machineState();
    if (m.win <= settings().gambleLimit) return runGamble();
    timerOff();
    // A key the prompt does not know leaves upAnswer as it was: the last answer applies again.
    // kept on purpose: NOT-BUGS.md, «The continue-up question repeats the last answer»
    askYesNo(text(Text::carryUpQuestion), kQuestionRow, kQuestionColumn, m.upAnswer);
    if (m.upAnswer == yesNo::no || m.upAnswer == yesNo::cancel) return takeWin();
    return carryWinUp();
}

GameState runGamble() {
    // kept on purpose: NOT-BUGS.md, «The program names the screen in front of the player»
    takeKeysOf(InputContext::gamble);
    timerOn();
    // kept on purpose: NOT-BUGS.md, «The gamble drops keys typed ahead»
    discardTypedKeys();
    lampStep();
    // The clock is monotonic: the dwell is the same across midnight.
    double lampLit_s = clockNow_s();
    while (clockNow_s() - lampLit_s < kLampDwell_s) {
        keyPollsUntil(lampLit_s + kLampDwell_s);
        std::string key = pollKey();
        if (key.empty()) continue;
        if (isKey(key, keycode::enter) || isKey(key, '.')) return stopTheLight(isKey(key, keycode::enter));
        if (key == "I" || key == "i") {
            timerOff();
            return takeWin();
        }
        if (key == "U" || key == "u") {
            timerOff();
            return carryWinUp();
        }
        // kept on purpose: NOT-BUGS.md, «The gamble drops keys typed ahead»
        discardTypedKeys();
    }
    return GameState::winDecision;
}

GameState takeWin() {
    MachineState& m = machineState();
    payIntoCoins(m.win, box::winRow, box::winColumn);
    printNumberAt(box::coinsRow, box::coinsColumn, m.coins);
    return GameState::idle;
}

GameState carryWinUp() {
    MachineState& m = machineState();
    countTransfer(m.win, m.upperCredit, box::winRow, box::winColumn, box::upperCreditRow, box::upperCreditColumn);
    m.upperCredit = m.win;  // the upper credit is always 0 while the lower reels play
    m.win = 0;
    printNumberAt(box::upperCreditRow, box::upperCreditColumn, m.upperCredit);
    printAt(box::winRow, box::winColumn, kZeroTextWide);
    return GameState::upperGame;
}

}  // namespace zarvoni
