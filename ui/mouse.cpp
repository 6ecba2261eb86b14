#include "ui/mouse.h"

#include <cmath>

#include "runtime/pc_access.h"

namespace zarvoni {

namespace {

// The presence decision lives in the machine, in the BIOS's intra-application area
// (0040:00F0), so that every machine, like every start of the program, decides afresh.
constexpr std::uint32_t kDecided = 0x4F0;
constexpr std::uint32_t kPresent = 0x4F1;
constexpr std::uint32_t kVectorOffset = 0x33 * 4;  // 0000:00CC
constexpr std::uint8_t kIret = 0xCF;

int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

void mouseCall(std::int16_t& m1, std::int16_t& m2, std::int16_t& m3, std::int16_t& m4) {
    bool decided = peekByte(kDecided) != 0;
    if (!decided) {
        std::uint16_t offset = peekWord(kVectorOffset), segment = peekWord(kVectorOffset + 2);
        // No vector, or one aimed at a lone IRET: a dummy handler, not a driver.
        if ((offset == 0 && segment == 0) || peekByte(segment * 16u + offset) == kIret) {
            pokeByte(kDecided, 1);
            return;
        }
    } else if (peekByte(kPresent) == 0) {
        return;
    }
    Registers r;
    r.ax = static_cast<std::uint16_t>(m1);
    r.bx = static_cast<std::uint16_t>(m2);
    r.cx = static_cast<std::uint16_t>(m3);
    r.dx = static_cast<std::uint16_t>(m4);
    callInterrupt(0x33, r);
    m1 = static_cast<std::int16_t>(r.ax);
    m2 = static_cast<std::int16_t>(r.bx);
    m3 = static_cast<std::int16_t>(r.cx);
    m4 = static_cast<std::int16_t>(r.dx);
    if (!decided) {
        // kept on purpose: NOT-BUGS.md, «A mouse driver that first answers 0 is absent for the run»
        pokeByte(kPresent, r.ax != 0 ? 1 : 0);
        pokeByte(kDecided, 1);
    }
}

void mouseHide() {
    std::int16_t ax = 2, bx = 0, cx = 0, dx = 0;
    mouseCall(ax, bx, cx, dx);
}

void mouseReadState(std::int16_t& row, std::int16_t& col, std::int16_t& left, std::int16_t& right) {
    std::int16_t function = 3, buttons = 0, x = 0, y = 0;
    mouseCall(function, buttons, x, y);
    // One text cell is 8 × 8 of the driver's virtual pixels.
    row = static_cast<std::int16_t>(roundHalfEven(y / 8.0 + 1));
    col = static_cast<std::int16_t>(roundHalfEven(x / 8.0 + 1));
    left = buttons & 1 ? -1 : 0;
    right = buttons & 2 ? -1 : 0;
}

}  // namespace zarvoni
