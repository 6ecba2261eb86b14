// The mouse driver behind interrupt 33h: reset, show, hide, position and buttons, set
// position; or a dummy handler, or no vector at all. The backend moves the pointer.
#pragma once

#include <cstdint>

#include "platform/memory.h"
#include "platform/registers.h"
#include "platform/vga.h"

namespace zarvoni {

enum class MouseDriver : std::uint8_t { none, iretStub, present, answersZero };

class Mouse {
public:
    Mouse(Memory& memory, Vga& vga);
    void install(MouseDriver kind);
    void int33(Regs& r);
    // Driver virtual pixels: 640 wide, 200 high (480 in 640 × 480).
    void moved(int x_virtual, int y_virtual);
    void buttons(int buttonBits) { buttons_ = buttonBits; }
    int heldButtons() const { return buttons_; }
    MouseDriver kind() const { return kind_; }
    PointerView pointer() const { return {kind_ == MouseDriver::present && showCount_ >= 0 && shown_, x_, y_}; }
    int x() const { return x_; }
    int y() const { return y_; }

private:
    Memory& memory_;
    Vga& vga_;
    MouseDriver kind_ = MouseDriver::none;
    int x_ = 0, y_ = 0, buttons_ = 0, showCount_ = -1;
    bool shown_ = false;
};

}  // namespace zarvoni
