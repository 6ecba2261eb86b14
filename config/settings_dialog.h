// The settings dialog of the main menu: the four machine limits edited one after the
// other, spin limits below 20 refused, the new values applied and, when the player says
// so, saved to the configuration file.
#pragma once

#include <string>

namespace zarvoni {

void runSettingsDialog(const std::string& programDir);

}  // namespace zarvoni
