// A game at the machine: coin entry, then the game's flow until the player stops or has no
// coins left. Called by the main menu with the menu on the text screen; returns with that
// text screen put back.
#pragma once

namespace zarvoni {

void playGame();

}  // namespace zarvoni
