// The gamble lamps and the winning-pair boxes of the panel at the left of the game screen.
#pragma once

namespace zarvoni {

// Lit picture of lamp lampPos, and blankTile on the lamp before it in the cycle.
void drawLamp();
// The light one lamp up (4 goes to 1), with the 110 Hz tick when sound is on.
void lampStep();
// The one-second timer: the winning pair flips, its boxes are painted, 300 / 400 Hz tone.
void onSecondTick();

// Lamp positions (top-left pixel) and lit pictures (sprite slots), lamp 1 at the bottom.
struct LampPlace {
    int x = 0, y = 0;
    int spriteSlot = 0;
};
inline constexpr LampPlace kLamps[5] = {{}, {110, 365, 15}, {110, 330, 16}, {110, 295, 13}, {110, 260, 14}};

}  // namespace zarvoni
