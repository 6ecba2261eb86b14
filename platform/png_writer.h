#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvoni {

// Writes 8-bit RGB pixels as a PNG file. Returns false (and leaves no partial file) on error.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height);
// The shown screen of the current emulated PC, blinking characters and cursor visible.
bool writeScreenshot(const std::string& path);

}  // namespace zarvoni
