#include "platform/speaker.h"

#include "platform/backend.h"
#include "platform/timer.h"

namespace zarvoni {

std::uint64_t Speaker::start(double frequency_hz, double duration_s) {
    return backend_.queueTone(Timer::divisorFrequency(frequency_hz), duration_s);
}
bool Speaker::done(std::uint64_t tone) { return backend_.toneDone(tone); }
int Speaker::pending() { return backend_.tonesPending(); }
void Speaker::wait(std::uint64_t tone) { backend_.waitTone(tone); }

}  // namespace zarvoni
