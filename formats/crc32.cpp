#include "formats/crc32.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZARVONI_CRC_CARRYLESS 1
#endif

namespace zarvoni {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320;  // IEEE 802.3, bits reflected

// ---- polynomials modulo the CRC polynomial ------------------------------------------------
//
// Bit-reflected as the register holds them: bit 31 is the constant term, bit 0 the x^31 term.

constexpr std::uint32_t kOne = 0x80000000u;
constexpr std::uint32_t kX = 0x40000000u;

// a × b mod P.
constexpr std::uint32_t multiplyModP(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t m = kOne; m != 0; m >>= 1) {
        if (a & m) product ^= b;
        b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

// x^n mod P.
constexpr std::uint32_t xPowerModP(std::uint64_t n) {
    std::uint32_t result = kOne, square = kX;
    for (; n != 0; n >>= 1) {
        if (n & 1) result = multiplyModP(result, square);
        square = multiplyModP(square, square);
    }
    return result;
}

// ---- table-driven sum ---------------------------------------------------------------------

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
static_assert(tables[1][1] == multiplyModP(tables[0][1], xPowerModP(8)));

inline std::uint32_t load32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

// Sixteen bytes into the register. Only the first four meet the register; the other twelve
// index their tables straight from memory.
inline std::uint32_t slice16(std::uint32_t crc, const unsigned char* p) {
    const std::uint32_t a = load32(p) ^ crc;
    return tables[15][a & 0xFF] ^ tables[14][(a >> 8) & 0xFF] ^ tables[13][(a >> 16) & 0xFF] ^ tables[12][a >> 24] ^
           tables[11][p[4]] ^ tables[10][p[5]] ^ tables[9][p[6]] ^ tables[8][p[7]] ^ tables[7][p[8]] ^ tables[6][p[9]] ^
           tables[5][p[10]] ^ tables[4][p[11]] ^ tables[3][p[12]] ^ tables[2][p[13]] ^ tables[1][p[14]] ^
           tables[0][p[15]];
}

std::uint32_t bytewise(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    while (n-- > 0) crc = (crc >> 8) ^ tables[0][(crc ^ *p++) & 0xFF];
    return crc;
}

// The register is linear in its input, so parts can be summed side by side, each from zero,
// and joined afterwards: sum(A B) = sum(A) moved over |B| zero bytes, xor sum(B). Independent
// chains of look-ups keep the processor busy while each waits for its table reads.
constexpr std::size_t kLanes = 4;
constexpr std::size_t kLaneThreshold = kLanes * 256;

// The raw register step: no start value, no complement.
std::uint32_t advanceByTables(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    if (n >= kLaneThreshold) {
        const std::size_t lane = (n / kLanes) & ~(kSlices - 1);
        std::array<std::uint32_t, kLanes> c{crc};
        for (std::size_t done = 0; done < lane; done += kSlices)
            for (std::size_t i = 0; i < kLanes; ++i) c[i] = slice16(c[i], p + i * lane + done);
        const std::uint32_t shift = xPowerModP(8 * static_cast<std::uint64_t>(lane));
        crc = c[0];
        for (std::size_t i = 1; i < kLanes; ++i) crc = multiplyModP(shift, crc) ^ c[i];
        p += kLanes * lane;
        n -= kLanes * lane;
    }
    for (; n >= kSlices; p += kSlices, n -= kSlices) crc = slice16(crc, p);
    return bytewise(crc, p, n);
}

// ---- carry-less multiplication (x86-64 with PCLMULQDQ) ------------------------------------

#ifdef ZARVONI_CRC_CARRYLESS

// A 128-bit block of the message (16 bytes, little-endian) is the polynomial H·x^64 + L with
// H its first eight bytes. Moved d bits further on, it is congruent to H·(x^(d+64) mod P) +
// L·(x^d mod P), which is 95 bits long and so fits in the block found d bits on. The
// multiplication of two reflected values comes out one bit over, hence the powers less one.
constexpr std::uint64_t foldConstant(std::uint64_t power) {
    return static_cast<std::uint64_t>(xPowerModP(power - 1)) << 32;
}

__attribute__((target("pclmul"))) inline __m128i foldForward(__m128i block, __m128i constants) {
    return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00), _mm_clmulepi64_si128(block, constants, 0x11));
}

__attribute__((target("pclmul"))) inline __m128i load128(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Four blocks side by side, each moved 512 bits on at a time; then the four are folded into
// one, the remaining whole blocks added, and the last block (a polynomial congruent to all
// that came before) goes through the tables with the final bytes.
__attribute__((target("pclmul"))) std::uint32_t advanceCarryless(std::uint32_t crc, const unsigned char* p,
                                                                 std::size_t n) {
    const __m128i by512 =
        _mm_set_epi64x(static_cast<long long>(foldConstant(512)), static_cast<long long>(foldConstant(576)));
    const __m128i by128 =
        _mm_set_epi64x(static_cast<long long>(foldConstant(128)), static_cast<long long>(foldConstant(192)));
    __m128i a0 = _mm_xor_si128(load128(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i a1 = load128(p + 16), a2 = load128(p + 32), a3 = load128(p + 48);
    for (p += 64, n -= 64; n >= 64; p += 64, n -= 64) {
        a0 = _mm_xor_si128(foldForward(a0, by512), load128(p));
        a1 = _mm_xor_si128(foldForward(a1, by512), load128(p + 16));
        a2 = _mm_xor_si128(foldForward(a2, by512), load128(p + 32));
        a3 = _mm_xor_si128(foldForward(a3, by512), load128(p + 48));
    }
    __m128i r = _mm_xor_si128(foldForward(a0, by128), a1);
    r = _mm_xor_si128(foldForward(r, by128), a2);
    r = _mm_xor_si128(foldForward(r, by128), a3);
    for (; n >= 16; p += 16, n -= 16) r = _mm_xor_si128(foldForward(r, by128), load128(p));
    unsigned char last[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last), r);
    return bytewise(advanceByTables(0, last, sizeof last), p, n);
}

bool carrylessAvailable() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") != 0;
    }();
    return available;
}

// Shorter inputs go by the tables.
constexpr std::size_t kCarrylessThreshold = 64;

#endif

std::uint32_t advance(std::uint32_t crc, const unsigned char* p, std::size_t n) {
#ifdef ZARVONI_CRC_CARRYLESS
    // kept on purpose: NOT-BUGS.md, «The CRC-32 takes the fastest way the processor has»
    if (carrylessAvailable() && n >= kCarrylessThreshold) return advanceCarryless(crc, p, n);
#endif
    return advanceByTables(crc, p, n);
}

}  // namespace

void Crc32::update(const void* data, std::size_t size) {
    if (size == 0) return;
    running_ = advance(running_, static_cast<const unsigned char*>(data), size);
}

std::uint32_t crc32OfBytes(const void* data, std::size_t size, std::uint32_t previous) {
    if (size == 0) return previous;
    return advance(previous ^ 0xFFFFFFFF, static_cast<const unsigned char*>(data), size) ^ 0xFFFFFFFF;
}

namespace crcDetail {

std::uint32_t sumByTables(const void* data, std::size_t size) {
    return advanceByTables(0xFFFFFFFF, static_cast<const unsigned char*>(data), size) ^ 0xFFFFFFFF;
}

bool carrylessSumAvailable() {
#ifdef ZARVONI_CRC_CARRYLESS
    return carrylessAvailable();
#else
    return false;
#endif
}

std::uint32_t sumByCarrylessMultiplication(const void* data, std::size_t size) {
#ifdef ZARVONI_CRC_CARRYLESS
    if (carrylessAvailable() && size >= kCarrylessThreshold)
        return advanceCarryless(0xFFFFFFFF, static_cast<const unsigned char*>(data), size) ^ 0xFFFFFFFF;
#endif
    return sumByTables(data, size);
}

}  // namespace crcDetail

}  // namespace zarvoni
