// The machine's sounds: the numbered effects (short music strings) and the single tones.
// The music player's settings carry over from one effect to the next (runtime/screen keeps
// them), so an effect without an octave plays where the last one ended.
#pragma once

#include <string_view>

namespace zarvoni {

// Effect numbers, as the game uses them (there is no effect 4).
namespace effect {
inline constexpr int crisCross = 1;
inline constexpr int gameLost = 2;
inline constexpr int winArrives = 3;
inline constexpr int paidIntoCoins = 5;
inline constexpr int reel1Stops = 6;
inline constexpr int reel2Stops = 7;
inline constexpr int reel3Stops = 8;
inline constexpr int gambleDoubles = 9;
inline constexpr int holdReel1 = 10;
inline constexpr int holdReel2 = 11;
inline constexpr int holdReel3 = 12;  // also the automatic holds
inline constexpr int holdsCancelled = 13;
inline constexpr int spinStarts = 14;
inline constexpr int gambleLoses = 15;
}  // namespace effect

// The music string of effect n (1..15), empty for a number without an effect.
std::string_view effectMelody(int n);

// Plays effect n when machineState().soundOn is 1; with sound off nothing at all.
void playEffect(int n);

// A single tone of the machine, heard only with sound on (silent with sound off, and then
// takes no time). Counting tones are not these: they multiply by soundOn and keep their time.
void playMachineTone(double frequency_hz, double duration_ticks);

}  // namespace zarvoni
