/*
 * Runs the pause between two spins of the lower reels. enterIdle ends the game or prepares the
 * holds, and waitIdleKey then changes them key by key until a spin or the quit question is chosen.
 * Both work on holdsOffered and held in machineState(), and leave the hold rules to automaticHolds
 * and holdKeyAction, only drawing and sounding the outcome.
 */
#include "machine/idle_state.h"

#include <string>

#include "machine/game_text.h"
#include "machine/lower_reels.h"
#include "machine/machine_state.h"
#include "machine/sound_effects.h"
#include "runtime/keys.h"
#include "runtime/screen.h"

namespace zarvoni {

namespace {

// The marks stand at offsets 0, 5 and 10, so one print from column 32 reaches all of
// kHoldMarkColumn: 32, 37 and 42.
constexpr std::string_view kHoldMarks = "X    X    X";
constexpr std::string_view kHeldMark = "\x19";  // the down arrow of the screen's character set

void showHeld(int reel) { printAt(kHoldMarkRow, kHoldMarkColumn[reel - 1], kHeldMark); }

void discardTypedKeys() {
    while (!pollKey().empty()) {}
}

std::string waitForKey() {
    for (;;) {
        std::string key = pollKey();
        if (!key.empty()) return key;
    }
}

}  // namespace

GameState enterIdle() {
    MachineState& m = machineState();
    if (m.coins == 0) return GameState::lost;
    if (m.holdsOffered) {
        printAt(kHoldMarkRow, kHoldMarkColumn[0], kHoldMarks);
        // Overwrites the holds left from an earlier spin. When holds are not offered, held keeps
        // its old values, so it means something only together with holdsOffered.
        m.held = automaticHolds(middleRow());
        if (m.held[0] || m.held[1] || m.held[2]) {
            for (int r = 1; r <= 3; ++r)
                if (m.held[static_cast<std::size_t>(r - 1)]) showHeld(r);
            playEffect(effect::holdReel3);
        }
    }
    return GameState::idleKeys;
}

GameState waitIdleKey() {
    MachineState& m = machineState();
    for (;;) {
        // Runs on each pass, so keys queued while the previous one was handled are dropped too.
        discardTypedKeys();
        // kept on purpose: NOT-BUGS.md, «The program names the screen in front of the player»
        takeKeysOf(InputContext::lowerGame);
        std::string key = waitForKey();
        if (isKey(key, keycode::enter)) return GameState::spin;
        if (isKey(key, keycode::escape)) return GameState::quitQuestion;
        if (key.size() != 1) continue;
        HoldAction action = holdKeyAction(key[0], m.holdsOffered, m.held);
        switch (action.kind) {
            case HoldAction::Kind::hold:
                playEffect(action.effect);
                m.held[static_cast<std::size_t>(action.reel - 1)] = true;
                showHeld(action.reel);
                break;
            case HoldAction::Kind::release:
                playEffect(action.effect);
                // holdsOffered stays true, so reels can be held again after a release.
                m.held = {false, false, false};
                printAt(kHoldMarkRow, kHoldMarkColumn[0], kHoldMarks);
                break;
            case HoldAction::Kind::none: break;
        }
    }
}

}  // namespace zarvoni
