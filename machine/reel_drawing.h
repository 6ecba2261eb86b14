// Drawing the reels in their windows, and the reel step as the spins use it.
#pragma once

#include "machine/reels.h"

namespace zarvoni {

// Lower reel `reel` at position p (0..25): its three cells, each picture copied over the
// window.
void drawLowerReel(int reel, int p);
// Upper reel `reel` at position p (0..20) and stake level 1..4; an empty cell shows the
// level-4 symbol inverted.
void drawUpperReel(int reel, int p, int level);

// One step of each reel in `reels`, in the order 1, 2, 3, on machineState().lowerPos /
// upperPos, then one frame boundary: in the window every step of a spin is a frame of its
// own (70 Hz), so the reels visibly spin; headless runs keep the pace in virtual time.
void stepLowerReels(const ReelSet& reels);
void stepUpperReels(const ReelSet& reels, int level);

// Runs one spin phase: n steps of the reels together (n may be 0). For the upper game too.
void runLowerPhase(const ReelSet& reels, int steps);
void runUpperPhase(const ReelSet& reels, int steps, int level);

}  // namespace zarvoni
