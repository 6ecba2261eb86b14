#include "machine/play_game.h"

#include "machine/coin_entry.h"
#include "machine/gamble.h"
#include "machine/game_state.h"
#include "machine/idle_state.h"
#include "machine/lower_spin.h"
#include "machine/machine_events.h"
#include "machine/machine_state.h"
#include "machine/sound_effects.h"
#include "machine/upper_reels.h"
#include "machine/win_transfer.h"
#include "runtime/screen.h"
#include "ui/gen.h"
#include "ui/texts.h"
#include "ui/yes_no.h"

namespace zarvoni {

namespace {

GameState quitQuestion() {
    MachineState& m = machineState();
    // kept on purpose: NOT-BUGS.md, «`lastAnswer` is shared and never reset»
    askYesNo(text(Text::quitQuestion), 12, 30, m.lastAnswer);
    return m.lastAnswer == yesNo::yes ? GameState::menu : GameState::idleKeys;
}

GameState loseGame() {
    playEffect(effect::gameLost);
    // kept on purpose: NOT-BUGS.md, «`lastAnswer` is shared and never reset»
    askYesNo(text(Text::gameLost), 13, 30, machineState().lastAnswer);
    return GameState::menu;
}

// One state's work; returns the state to go to.
GameState runState(GameState state, TextImage& savedScreen) {
    switch (state) {
        case GameState::coinEntry: return enterCoins(savedScreen);
        case GameState::idle: return enterIdle();
        case GameState::idleKeys: return waitIdleKey();
        case GameState::spin: return spinLower();
        case GameState::quitQuestion: return quitQuestion();
        case GameState::winArrival: return handleWin();
        case GameState::winDecision: return winDecision();
        case GameState::upperGame: return runUpperReels();
        case GameState::lost: return loseGame();
        case GameState::menu: break;
    }
    return GameState::menu;
}

}  // namespace

void playGame() {
    bindMachineEvents();
    TextImage savedScreen;
    GameState state = GameState::coinEntry;
    while (state != GameState::menu) state = runState(state, savedScreen);
    // A cancelled coin entry never left the text screen.
    if (!savedScreen.empty()) {
        setScreenMode(ScreenMode::text80x25);
        restoreTextRect(1, 1, savedScreen);
    }
}

}  // namespace zarvoni
