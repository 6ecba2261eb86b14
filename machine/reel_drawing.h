// Drawing the reels in their windows, and the lower reel step on its own (tests, benchmarks).
#pragma once

#include "machine/reels.h"

namespace zarvoni {

// Lower reel `reel` at position p (0..25): its three cells, each picture copied over the
// window.
void drawLowerReel(int reel, int p);
// Upper reel `reel` at position p (0..20) and stake level 1..4; an empty cell shows the
// level-4 symbol inverted.
void drawUpperReel(int reel, int p, int level);

// One step of each lower reel in `reels`, in the order 1, 2, 3, on machineState().lowerPos,
// then one frame boundary (the spins themselves step through their shared rules): in the window every step of a spin is a frame of its
// own (70 Hz), so the reels visibly spin; headless runs keep the pace in virtual time.
void stepLowerReels(const ReelSet& reels);

// Runs one spin phase: n steps of the reels together (n may be 0).
void runLowerPhase(const ReelSet& reels, int steps);

}  // namespace zarvoni
