// The PC speaker on timer channel 2: a tone of the whole divisor nearest the frequency
// asked for, for a time, or silence. Tones sound one after another in the order started.
#pragma once

#include <cstdint>

namespace zarvoni {

class Backend;

class Speaker {
public:
    explicit Speaker(Backend& backend) : backend_(backend) {}
    // Queues a tone (frequency 0: silence) and returns its number.
    std::uint64_t start(double frequency_hz, double duration_s);
    bool done(std::uint64_t tone);
    int pending();
    // Waits until the tone has sounded.
    void wait(std::uint64_t tone);

private:
    Backend& backend_;
};

}  // namespace zarvoni
