#include "platform/run_state.h"

#include <atomic>
#include <stdexcept>

namespace zarvoni {

namespace {
RunState* currentRunState = nullptr;
}

std::size_t RunState::newSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

RunState::~RunState() {
    for (auto k = made_.rbegin(); k != made_.rend(); ++k) pieces_[*k].destroy(pieces_[*k].object);
}

RunState& currentRun() {
    if (!currentRunState) throw std::logic_error("no run installed");
    return *currentRunState;
}

RunScope::RunScope() : previous_(currentRunState) { currentRunState = &run_; }
RunScope::~RunScope() { currentRunState = previous_; }

}  // namespace zarvoni
