// SOUND and PLAY: single tones and music strings on the speaker, in the foreground (the
// program waits for each) or the background (BASIC's queue of kMusicQueue notes).
#pragma once

#include <string_view>

namespace zarvoni {

inline constexpr int kMusicQueue = 32;

// A clock tick is 1/18.2 s. Frequency 0 is silence for the duration.
void playTone(double frequency_hz, double duration_ticks);
void playMusic(std::string_view music);

}  // namespace zarvoni
