// Display-adapter detection and the two busy-wait delays, on the BIOS data area, the video
// BIOS and the display status port. Flags are -1 for true and 0 for false.
#pragma once

#include <cstdint>

namespace zarvoni {

std::int16_t isColorCrtc();
std::int16_t hasVgaBios();
// 0: no EGA, 1: EGA in a colour mode, 2: EGA in a monochrome mode.
std::int16_t getEgaInfo();
std::int16_t isHerculesCard();
// n units of 18 clock ticks (about 0.989 s each); the first tick may be partial.
void waitSeconds(std::int16_t n);
// (n + 1) × 25 starts of a horizontal retrace; nothing for n = 0.
void waitRetraces(std::int16_t n);

}  // namespace zarvoni
