#include "platform/mouse.h"

#include <algorithm>

namespace zarvoni {

namespace {

// Where the interrupt-33h vector points when a driver or a dummy handler is installed.
constexpr std::uint32_t kMouseHandler = 0xFE000;
constexpr std::uint32_t kIretStub = 0xFFF53;

}  // namespace

Mouse::Mouse(Memory& memory, Vga& vga) : memory_(memory), vga_(vga) {
    memory_[kIretStub] = 0xCF;
    memory_[kMouseHandler] = 0x55;
}

void Mouse::install(MouseDriver kind) {
    kind_ = kind;
    std::uint32_t target = kind == MouseDriver::none ? 0 : kind == MouseDriver::iretStub ? kIretStub : kMouseHandler;
    memory_.setWord(bios::mouseVector, static_cast<std::uint16_t>(target & 0xF));
    memory_.setWord(bios::mouseVector + 2,
                    static_cast<std::uint16_t>(target == 0 ? 0 : (target - (target & 0xF)) >> 4));
    showCount_ = 0;
    // kept on purpose: NOT-BUGS.md, «The mouse pointer shows in the text screens»
    shown_ = true;
}

void Mouse::moved(int x_virtual, int y_virtual) {
    VideoMode mode = vga_.videoMode();
    int maxX = 639, maxY = mode == VideoMode::graphics640x480x16 ? 479 : 199;
    x_ = std::clamp(x_virtual, 0, maxX);
    y_ = std::clamp(y_virtual, 0, maxY);
    if (mode == VideoMode::text80x25) {
        x_ &= ~7;
        y_ &= ~7;
    }
    vga_.markChanged();
}

void Mouse::int33(Regs& r) {
    if (kind_ != MouseDriver::present && kind_ != MouseDriver::answersZero) return;
    if (kind_ == MouseDriver::answersZero) {
        r.ax = 0;
        return;
    }
    switch (r.ax) {
        case 0:
            r.ax = 0xFFFF;
            r.bx = 2;
            showCount_ = -1;
            break;
        case 1:
            if (showCount_ < 0) ++showCount_;
            shown_ = true;
            vga_.markChanged();
            break;
        case 2:
            --showCount_;
            vga_.markChanged();
            break;
        case 3:
            r.bx = static_cast<std::uint16_t>(buttons_);
            r.cx = static_cast<std::uint16_t>(x_);
            r.dx = static_cast<std::uint16_t>(y_);
            break;
        case 4: moved(r.cx, r.dx); break;
        default: break;
    }
}

}  // namespace zarvoni
