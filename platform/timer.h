// The timer chip and the BIOS tick count it drives: 1,193,182 Hz divided by 65,536, counted
// from midnight. Channel 2's divisor sets the speaker's pitch.
#pragma once

#include <cstdint>

namespace zarvoni {

class Backend;

class Timer {
public:
    static constexpr std::uint32_t kPitHz = 1'193'182;
    static constexpr std::uint32_t kTicksPerDay = 0x1800B0;

    explicit Timer(Backend& backend) : backend_(backend) {}
    std::uint32_t ticks();  // BIOS tick count since midnight
    double secondsSinceMidnight();
    // The frequency a whole divisor really gives for a requested one (0: silence).
    static double divisorFrequency(double frequency_hz);

private:
    Backend& backend_;
};

}  // namespace zarvoni
