#include "integrity/crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace zarvoni {

std::uint32_t crcValue = 0xFFFFFFFF;

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320;  // IEEE 802.3, bits reflected

// tables[0][i] is the remainder of the single byte i; tables[k][i] is that byte followed by
// k zero bytes, so sixteen bytes can be folded in with sixteen independent look-ups
// ("slicing by 16") and the sum is the same as one byte at a time.
constexpr std::size_t kSlices = 16;
using Tables = std::array<std::array<std::uint32_t, 256>, kSlices>;

constexpr Tables makeTables() {
    Tables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < kSlices; ++k)
        for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr Tables tables = makeTables();
static_assert(tables[0][1] == 0x77073096 && tables[0][255] == 0x2D02EF8D);

inline std::uint32_t load32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

// The raw register step: no start value, no complement.
std::uint32_t advance(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    while (n >= kSlices) {
        std::uint32_t a = load32(p) ^ crc;
        std::uint32_t b = load32(p + 4);
        std::uint32_t c = load32(p + 8);
        std::uint32_t d = load32(p + 12);
        crc = tables[15][a & 0xFF] ^ tables[14][(a >> 8) & 0xFF] ^ tables[13][(a >> 16) & 0xFF] ^
              tables[12][a >> 24] ^ tables[11][b & 0xFF] ^ tables[10][(b >> 8) & 0xFF] ^
              tables[9][(b >> 16) & 0xFF] ^ tables[8][b >> 24] ^ tables[7][c & 0xFF] ^
              tables[6][(c >> 8) & 0xFF] ^ tables[5][(c >> 16) & 0xFF] ^ tables[4][c >> 24] ^
              tables[3][d & 0xFF] ^ tables[2][(d >> 8) & 0xFF] ^ tables[1][(d >> 16) & 0xFF] ^
              tables[0][d >> 24];
        p += kSlices;
        n -= kSlices;
    }
    while (n-- > 0) crc = (crc >> 8) ^ tables[0][(crc ^ *p++) & 0xFF];
    return crc;
}

}  // namespace

void crcInit() { crcValue = 0xFFFFFFFF; }

void crcUpdate(const void* data, std::size_t size) {
    if (size == 0) return;
    crcValue = advance(crcValue, static_cast<const unsigned char*>(data), size);
}

void crcUpdate(std::string_view text) { crcUpdate(text.data(), text.size()); }

std::uint32_t crcFinal() { return crcValue ^ 0xFFFFFFFF; }

std::uint32_t crc32OfBytes(const void* data, std::size_t size, std::uint32_t previous) {
    if (size == 0) return previous;
    return advance(previous ^ 0xFFFFFFFF, static_cast<const unsigned char*>(data), size) ^ 0xFFFFFFFF;
}

}  // namespace zarvoni
