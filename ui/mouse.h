// The mouse driver (interrupt 33h), if there is one. Whether a driver is there is decided
// at the first call on a machine and kept; without one every call returns at once.
#pragma once

#include <cstdint>

namespace zarvoni {

// Calls the driver with AX = m1, BX = m2, CX = m3, DX = m4 and hands the four registers
// back in the same variables; without a driver they stay unchanged.
void mouseCall(std::int16_t& m1, std::int16_t& m2, std::int16_t& m3, std::int16_t& m4);
// Driver function 2: hide the pointer.
void mouseHide();
// The text cell under the pointer (1-based) and the buttons (−1 down, 0 up).
void mouseReadState(std::int16_t& row, std::int16_t& col, std::int16_t& left, std::int16_t& right);

}  // namespace zarvoni
