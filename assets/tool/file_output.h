#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// Writes through a temporary file in the same directory, flushed to disk and
// renamed over the target, so the target is always either the old file or
// the complete new one.
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace assets
