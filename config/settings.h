// The four machine limits, loaded from the configuration file at start-up and changed only
// by the settings dialog.
#pragma once

#include <cstdint>

namespace zarvoni {

struct Settings {
    std::int32_t gambleLimit = 100;
    std::int32_t endCoins = 800;
    std::int16_t lowerSpinLimit = 70;  // never below 20
    std::int16_t upperSpinLimit = 70;  // never below 20
};

Settings& settings();

}  // namespace zarvoni
