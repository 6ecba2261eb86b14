#pragma once

#include <cstdint>
#include <span>

namespace assets {

// IEEE 802.3 CRC-32 (zlib's), continued from `crc` (start with 0).
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace assets
