// The program's name line: the start-up banner prints it, the main menu's title bar and the
// game screen's top line show it centred.
#pragma once

#include <string>
#include <string_view>

namespace zarvoni {

// What the banner prints after "Zarvoni V5.0"; the main menu's title bar repeats it.
std::string_view bannerCredit();

// Row 25: "Zarvoni V5.0" and the banner's credit, centred in 80 characters (code page 737).
std::string titleBarText();

}  // namespace zarvoni
