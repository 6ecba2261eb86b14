#include "config/settings.h"

#include "platform/run_state.h"

namespace zarvoni {

Settings& settings() { return runState<Settings>(); }

}  // namespace zarvoni
