#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvoni {

// Writes 8-bit RGB pixels as a PNG file, encoded whole in memory and then written through
// writeWholeFile (a link at the name is replaced, never followed; a failure leaves the old
// file as it was). Returns "" or why not ("writing it: No space left on device").
std::string writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height);
// The shown screen of the current emulated PC, blinking characters and cursor visible.
std::string writeScreenshot(const std::string& path);

}  // namespace zarvoni
