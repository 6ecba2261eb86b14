// The CRC-32 of IEEE 802.3 (the sum of zlib and ZIP): reflected polynomial 0xEDB88320,
// start value 0xFFFFFFFF, final complement. A running sum is a value (Crc32): made, updated
// any number of times, read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zarvoni {

class Crc32 {
public:
    void update(std::string_view text) { update(text.data(), text.size()); }
    void update(const void* data, std::size_t size);
    // The sum of everything so far; more may follow.
    std::uint32_t value() const { return running_ ^ 0xFFFFFFFF; }
    bool operator==(const Crc32&) const = default;

private:
    std::uint32_t running_ = 0xFFFFFFFF;
};

// The same sum in one call: continues `previous` (the result of an earlier call, 0 to
// start) over the bytes, so crc32Of(b, crc32Of(a)) is the sum of a + b.
std::uint32_t crc32OfBytes(const void* data, std::size_t size, std::uint32_t previous = 0);
inline std::uint32_t crc32Of(std::string_view text, std::uint32_t previous = 0) {
    return crc32OfBytes(text.data(), text.size(), previous);
}

// The two ways the sum is computed, for tests and the benchmark: by tables, sixteen bytes a
// step (everywhere), and by carry-less multiplication (x86-64 processors with PCLMULQDQ,
// taken for 64 bytes or more when the processor has it). Both give the sum of crc32Of.
namespace crcDetail {
std::uint32_t sumByTables(const void* data, std::size_t size);
bool carrylessSumAvailable();
std::uint32_t sumByCarrylessMultiplication(const void* data, std::size_t size);  // by tables without it
}  // namespace crcDetail

}  // namespace zarvoni
