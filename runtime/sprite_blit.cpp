#include "runtime/sprite_blit.h"

#include <array>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/pc.h"

namespace zarvoni {

namespace {

// Sprites: each plane row of a picture up to 56 pixels wide fits one 64-bit word, so a row
// is a few word operations instead of a loop over bytes.
#if defined(__GNUC__) && !defined(__clang__)
// The 256-bit words of the sprite code below never cross a function boundary outside code
// built for them, so the warning about their calling convention does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
// What the picture gives the masked bits, then how that meets the screen: two steps, so that
// the first can be done once for all four planes of a row.
template <PutAction action, typename Word>
[[gnu::always_inline]] inline Word pictureBits(Word bits, Word mask) {
    if constexpr (action == PutAction::invertedCopy) return ~bits & mask;
    else if constexpr (action == PutAction::andPixels) return bits | ~mask;
    else return bits & mask;
}

template <PutAction action, typename Word>
[[gnu::always_inline]] inline Word applyBits(Word d, Word picture, Word mask) {
    if constexpr (action == PutAction::copy || action == PutAction::invertedCopy) return (d & ~mask) | picture;
    else if constexpr (action == PutAction::orPixels) return d | picture;
    else if constexpr (action == PutAction::andPixels) return d & picture;
    else return d ^ picture;
}

template <PutAction action, typename Word>
[[gnu::always_inline]] inline Word combine(Word d, Word bits, Word mask) {
    return applyBits<action>(d, pictureBits<action>(bits, mask), mask);
}

// A plane row moved right by S pixels: read as a big-endian number, the leftmost pixel is the
// top bit, so the move is one shift by a constant.
template <int S>
inline std::uint64_t moveRight(std::uint64_t v) {
    if constexpr (S == 0) return v;
    else return __builtin_bswap64(__builtin_bswap64(v) >> S);
}

inline std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The picture's last plane rows, read only as far as the picture goes.
[[gnu::noinline]] std::uint64_t loadTail(const std::uint8_t* p, std::size_t bytes) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, bytes);
    return v;
}

template <PutAction action, int S>
void putRows(std::array<std::uint8_t*, 4> planes, std::size_t rowStart, std::size_t bpl, const Picture& picture,
             int strip, int h, std::uint64_t maskLE) {
    const std::uint8_t* const data = picture.data();
    const std::size_t size = picture.size(), step = static_cast<std::size_t>(strip);
    // Held in locals: a store through a byte pointer could otherwise change them, so the
    // compiler would read them again after every store.
    std::uint8_t* const p0 = planes[0] + rowStart;
    std::uint8_t* const p1 = planes[1] + rowStart;
    std::uint8_t* const p2 = planes[2] + rowStart;
    std::uint8_t* const p3 = planes[3] + rowStart;
    std::size_t at = 4, offset = 0;
    const auto put = [&](std::uint8_t* dst) {
        const std::uint64_t bits = at + 8 <= size ? load64(data + at) : loadTail(data + at, step);
        at += step;
        std::uint64_t d;
        std::memcpy(&d, dst, 8);
        d = combine<action>(d, moveRight<S>(bits), maskLE);
        std::memcpy(dst, &d, 8);
    };
    for (int row = 0; row < h; ++row, offset += bpl) {
        put(p0 + offset);
        put(p1 + offset);
        put(p2 + offset);
        put(p3 + offset);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ZARVONI_WIDE_PUT 1
// The 25 to 32 pixel wide sprites (reel symbols, lamps) where the processor has 256-bit
// registers: a picture row's four plane rows lie side by side, four bytes each, and each lands
// in five bytes of its plane. The move right is done on all four at once: each plane row is
// turned into a big-endian number in the top half of a 64-bit lane, shifted, and turned back
// to memory order. The screen side is two 128-bit halves of two plane rows each; the planes
// lie apart, and putting the halves together into one register costs more than it saves.
using Words4 = std::uint64_t __attribute__((vector_size(32)));
using Words2 = std::uint64_t __attribute__((vector_size(16)));

// Two plane rows of one picture row: each eight-byte window read, combined and written once
// (through the forms that make no claim about the address's alignment).
template <PutAction action>
[[gnu::target("avx2"), gnu::always_inline]] inline void putPlanePair(std::uint8_t* a, std::uint8_t* b, __m128i picture,
                                                                     __m128i mask) {
    const __m128i d = _mm_castps_si128(_mm_loadh_pi(
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))), reinterpret_cast<const __m64*>(b)));
    const __m128i r = reinterpret_cast<__m128i>(applyBits<action>(
        reinterpret_cast<Words2>(d), reinterpret_cast<Words2>(picture), reinterpret_cast<Words2>(mask)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(a), r);
    _mm_storeh_pi(reinterpret_cast<__m64*>(b), _mm_castsi128_ps(r));
}

// full: the picture is 32 pixels wide, so no bit of a shifted row lies outside the mask.
template <PutAction action, bool full>
[[gnu::target("avx2")]] void putRows32(Pc& m, std::size_t rowStart, std::size_t bpl, const Picture& picture, int h,
                                       int w, int shift) {
    // Each plane row is read and written as the eight bytes from the four-byte boundary at or
    // before its first byte: they still hold all five, and such accesses cost half as much as
    // ones at an odd address.
    const int k = shift + static_cast<int>(rowStart & 3) * 8;
    rowStart &= ~std::size_t{3};
    const __m256i toBigEndian = _mm256_setr_epi8(-1, -1, -1, -1, 3, 2, 1, 0, -1, -1, -1, -1, 7, 6, 5, 4,  //
                                                 -1, -1, -1, -1, 11, 10, 9, 8, -1, -1, -1, -1, 15, 14, 13, 12);
    const __m256i toMemoryOrder = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                                   7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    const __m128i count = _mm_cvtsi32_si128(k);
    const std::uint64_t maskLE = __builtin_bswap64((~0ull << (64 - w)) >> k);
    const Words4 mask = {maskLE, maskLE, maskLE, maskLE};
    const __m128i mask2 = _mm_set1_epi64x(static_cast<long long>(maskLE));
    const std::uint8_t* src = picture.data() + 4;
    std::uint8_t* dst = m.planes(0) + rowStart;
    const std::ptrdiff_t to1 = m.planes(1) - m.planes(0), to2 = m.planes(2) - m.planes(0),
                         to3 = m.planes(3) - m.planes(0);
    for (int row = 0; row < h; ++row, src += 16, dst += bpl) {
        const __m256i in = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
        Words4 bits = reinterpret_cast<Words4>(
            _mm256_shuffle_epi8(_mm256_srl_epi64(_mm256_shuffle_epi8(in, toBigEndian), count), toMemoryOrder));
        // pictureBits spelled out: a 256-bit argument to a function built without AVX is one
        // that clang refuses, inlined or not.
        if constexpr (action == PutAction::invertedCopy) bits = ~bits & mask;
        else if constexpr (action == PutAction::andPixels) bits = bits | ~mask;
        else if constexpr (!full) bits = bits & mask;
        const __m256i b = reinterpret_cast<__m256i>(bits);
        putPlanePair<action>(dst, dst + to1, _mm256_castsi256_si128(b), mask2);
        putPlanePair<action>(dst + to2, dst + to3, _mm256_extracti128_si256(b, 1), mask2);
    }
}

const bool kWidePut = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

template <PutAction action>
void putWide(Pc& m, int x, int y, const Picture& picture, int w, int h, int bpl) {
    const std::size_t rowStart = static_cast<std::size_t>(y * bpl + (x >> 3));
    if (w == 32) putRows32<action, true>(m, rowStart, static_cast<std::size_t>(bpl), picture, h, w, x & 7);
    else putRows32<action, false>(m, rowStart, static_cast<std::size_t>(bpl), picture, h, w, x & 7);
}
#endif

// The reel symbols: whole bytes in place, the picture's bytes are the screen's.
void putWholeBytes32(Pc& m, int x, int y, const Picture& picture, int h, int bpl) {
    std::uint8_t* dst = m.planes(0) + static_cast<std::size_t>(y * bpl + (x >> 3));
    const std::ptrdiff_t to1 = m.planes(1) - m.planes(0), to2 = m.planes(2) - m.planes(0),
                         to3 = m.planes(3) - m.planes(0);
    const std::uint8_t* src = &picture[4];
    for (int row = 0; row < h; ++row, dst += bpl, src += 16) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + to1, src + 4, 4);
        std::memcpy(dst + to2, src + 8, 4);
        std::memcpy(dst + to3, src + 12, 4);
    }
}

template <PutAction action>
void putNarrow(Pc& m, int x, int y, const Picture& picture, int w, int h) {
    const int strip = (w + 7) / 8, bpl = m.bytesPerLine(), shift = x & 7;
    // The picture's pixels of one plane row in memory order, then where they land.
    const std::uint64_t rowMask = __builtin_bswap64(~0ull << (64 - w));
    std::array<std::uint8_t*, 4> planes{m.planes(0), m.planes(1), m.planes(2), m.planes(3)};
    std::size_t rowStart = static_cast<std::size_t>(y * bpl + (x >> 3));
    const auto rows = [&]<int S>() {
        putRows<action, S>(planes, rowStart, static_cast<std::size_t>(bpl), picture, strip, h, moveRight<S>(rowMask));
    };
    switch (shift) {
        case 0: rows.template operator()<0>(); break;
        case 1: rows.template operator()<1>(); break;
        case 2: rows.template operator()<2>(); break;
        case 3: rows.template operator()<3>(); break;
        case 4: rows.template operator()<4>(); break;
        case 5: rows.template operator()<5>(); break;
        case 6: rows.template operator()<6>(); break;
        default: rows.template operator()<7>(); break;
    }
}

// Calls f with the action as a constant, so that each action gets its own code.
template <typename F>
void withAction(PutAction action, F&& f) {
    switch (action) {
        case PutAction::copy: f.template operator()<PutAction::copy>(); break;
        case PutAction::invertedCopy: f.template operator()<PutAction::invertedCopy>(); break;
        case PutAction::orPixels: f.template operator()<PutAction::orPixels>(); break;
        case PutAction::andPixels: f.template operator()<PutAction::andPixels>(); break;
        case PutAction::xorPixels: f.template operator()<PutAction::xorPixels>(); break;
    }
}

}  // namespace

void blitPicture(Pc& m, int x, int y, const Picture& picture, PutAction action) {
    const int w = picture[0] | (picture[1] << 8), h = picture[2] | (picture[3] << 8);
    const int strip = (w + 7) / 8, bpl = m.bytesPerLine();
    int shift = x & 7;
    if (action == PutAction::copy && shift == 0 && w == 32) {
        putWholeBytes32(m, x, y, picture, h, bpl);
        return;
    }
#ifdef ZARVONI_WIDE_PUT
    if (shift != 0 && strip == 4 && kWidePut) {
        withAction(action, [&]<PutAction a>() { putWide<a>(m, x, y, picture, w, h, bpl); });
        return;
    }
#endif
    if (w + shift <= 56) {
        withAction(action, [&]<PutAction a>() { putNarrow<a>(m, x, y, picture, w, h); });
        return;
    }
    int lastBits = w - (strip - 1) * 8;  // valid bits in the last strip byte
    for (int row = 0; row < h; ++row) {
        for (int p = 0; p < 4; ++p) {
            const std::uint8_t* src = &picture[4 + static_cast<std::size_t>((row * 4 + p) * strip)];
            std::uint8_t* dst = m.planes(p) + static_cast<std::size_t>((y + row) * bpl + (x >> 3));
            for (int b = 0; b <= strip; ++b) {
                // Source bits of this screen byte, and which of them belong to the picture.
                unsigned cur = b < strip ? src[b] : 0, prev = b > 0 ? src[b - 1] : 0;
                unsigned curMask = b < strip ? (b == strip - 1 ? (0xFF00u >> lastBits) & 0xFF : 0xFF) : 0;
                unsigned prevMask = b > 0 ? (b - 1 == strip - 1 ? (0xFF00u >> lastBits) & 0xFF : 0xFF) : 0;
                unsigned bits = ((cur >> shift) | (prev << (8 - shift))) & 0xFF;
                unsigned mask = ((curMask >> shift) | (prevMask << (8 - shift))) & 0xFF;
                if (shift == 0) {
                    bits = cur;
                    mask = curMask;
                }
                if (!mask) continue;
                std::uint8_t& d = dst[b];
                unsigned v = d;
                switch (action) {
                    case PutAction::copy: v = (v & ~mask) | (bits & mask); break;
                    case PutAction::invertedCopy: v = (v & ~mask) | (~bits & mask); break;
                    case PutAction::orPixels: v |= bits & mask; break;
                    case PutAction::andPixels: v &= bits | ~mask; break;
                    case PutAction::xorPixels: v ^= bits & mask; break;
                }
                d = static_cast<std::uint8_t>(v);
            }
        }
    }
}

}  // namespace zarvoni
