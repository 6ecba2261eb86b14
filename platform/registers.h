// The processor registers an interrupt call passes in and takes back.
#pragma once

#include <cstdint>

namespace zarvoni {

struct Regs {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    std::uint8_t al() const { return ax & 0xFF; }
    std::uint8_t ah() const { return ax >> 8; }
    std::uint8_t bl() const { return bx & 0xFF; }
    std::uint8_t bh() const { return bx >> 8; }
};

}  // namespace zarvoni
