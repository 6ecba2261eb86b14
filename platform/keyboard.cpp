#include "platform/keyboard.h"

namespace zarvoni {

bool Keyboard::press(std::uint8_t ascii, std::uint8_t scan) {
    if (interceptor_ && interceptor_(ascii, scan)) return true;
    if (count_ == kBufferSize) return false;
    keys_[static_cast<std::size_t>((head_ + count_) % kBufferSize)] = static_cast<std::uint16_t>(ascii | (scan << 8));
    ++count_;
    return true;
}

bool Keyboard::take(std::uint8_t& ascii, std::uint8_t& scan) {
    if (count_ == 0) return false;
    std::uint16_t k = keys_[static_cast<std::size_t>(head_)];
    head_ = (head_ + 1) % kBufferSize;
    --count_;
    ascii = k & 0xFF;
    scan = k >> 8;
    return true;
}

}  // namespace zarvoni
