#include "platform/timer.h"

#include <algorithm>
#include <cmath>

#include "platform/backend.h"

namespace zarvoni {

std::uint32_t Timer::ticks() {
    // Whole ticks since midnight from the timer chip's constants, so nothing drifts.
    // The count starts again at midnight, as the BIOS resets it when the day rolls over.
    double t = std::fmod(backend_.timeOfDayAtStart_s() + backend_.now_s(), 86400.0);
    auto ns = static_cast<__int128>(t * 1e9);
    auto count = static_cast<std::int64_t>(ns * kPitHz / (static_cast<__int128>(65536) * 1'000'000'000));
    return static_cast<std::uint32_t>(std::min<std::int64_t>(count, kTicksPerDay - 1));
}

double Timer::secondsSinceMidnight() { return ticks() / (static_cast<double>(kPitHz) / 65536.0); }

double Timer::divisorFrequency(double frequency_hz) {
    if (frequency_hz <= 0) return 0;
    double divisor = std::clamp(std::round(kPitHz / frequency_hz), 1.0, 65535.0);
    return kPitHz / divisor;
}

}  // namespace zarvoni
