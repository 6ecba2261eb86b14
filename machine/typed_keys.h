// Keys the player typed ahead, read without waiting for more.
#pragma once

#include <string>

namespace zarvoni {

// Takes every key already in the keyboard buffer and forgets it.
void discardTypedKeys();
// The next typed key as pollKey gives it, or "" when none is waiting. Unlike an empty
// pollKey it never lets the host sleep, so a loop paced by tones keeps its pace.
std::string typedKey();

}  // namespace zarvoni
