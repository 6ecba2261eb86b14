// The BIOS keyboard buffer: sixteen keys, each an ASCII code and a scan code, as the
// keyboard interrupt puts them in and INT 16h takes them out.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace zarvoni {

class Keyboard {
public:
    static constexpr int kBufferSize = 16;

    // A key as the keyboard interrupt receives it: first offered to the interceptor (the
    // runtime's key traps), which may take it; then into the buffer. Returns false when the
    // buffer is full (the BIOS beeps and drops it).
    bool press(std::uint8_t ascii, std::uint8_t scan);
    // The next key, or false. Never waits.
    bool take(std::uint8_t& ascii, std::uint8_t& scan);
    int waiting() const { return count_; }
    // An empty function removes it.
    void setInterceptor(std::function<bool(std::uint8_t ascii, std::uint8_t scan)> interceptor) {
        interceptor_ = std::move(interceptor);
    }

private:
    std::array<std::uint16_t, kBufferSize> keys_{};
    int head_ = 0, count_ = 0;
    std::function<bool(std::uint8_t, std::uint8_t)> interceptor_;
};

}  // namespace zarvoni
