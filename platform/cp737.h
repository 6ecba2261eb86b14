// Code page 737, the Greek DOS code page: every text of the program is stored in it.
//
// Source files hold their Greek texts as UTF-8; the `_cp` literal converts them while
// compiling, so a character outside the code page is a compile error, not a question mark:
//
//     using namespace zarvoni::literals;
//     std::string_view s = "Καλή τύχη"_cp;      // 9 bytes of CP737
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvoni {

// Unicode for each of the 256 bytes, as a VGA shows them (so 0x01 is ☺ and 0x7F is ⌂).
extern const std::array<char32_t, 256> cp737ToUnicode;

// A short, printable piece of a text from outside, for a message that quotes it: at most
// 40 bytes (whole UTF-8 characters), control characters as '?', "..." when cut.
std::string shortQuote(std::string_view text);

namespace cp737detail {

// The table again, as a constexpr copy that the compile-time converter can read.
// clang-format off
inline constexpr std::array<char32_t, 256> table = {
    // 0x00
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C,
    // 0x10
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
    0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20 - 0x7E: ASCII
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E,
    0x2302,
    // 0x80: Greek capitals Α..Ω
    0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398, 0x0399, 0x039A, 0x039B, 0x039C,
    0x039D, 0x039E, 0x039F, 0x03A0, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9,
    // 0x98: Greek small α..ψ (with final sigma)
    0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC,
    0x03BD, 0x03BE, 0x03BF, 0x03C0, 0x03C1, 0x03C3, 0x03C2, 0x03C4, 0x03C5, 0x03C6, 0x03C7, 0x03C8,
    // 0xB0: shades and box drawing, as in code page 437
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: ω, accented vowels, symbols
    0x03C9, 0x03AC, 0x03AD, 0x03AE, 0x03CA, 0x03AF, 0x03CC, 0x03CD, 0x03CB, 0x03CE, 0x0386, 0x0388,
    0x0389, 0x038A, 0x038C, 0x038E, 0x038F, 0x00B1, 0x2265, 0x2264, 0x03AA, 0x03AB, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
// clang-format on

// The byte for a Unicode character, or -1. Control characters below 0x20 stand for themselves,
// so that "\r\n" in a literal stays a line end.
constexpr int byteFor(char32_t u) {
    if (u < 0x20) return static_cast<int>(u);
    for (int b = 0x20; b < 256; ++b)
        if (table[static_cast<std::size_t>(b)] == u) return b;
    // Latin look-alikes that Greek texts borrow, typed on a Greek keyboard.
    if (u == 0x0387) return 0xFA;  // Greek ano teleia
    if (u == 0x037E) return ';';   // Greek question mark
    return -1;
}

// One code point from UTF-8 at s[i]; advances i. Throws (a compile error in a constant
// expression) on malformed input.
constexpr char32_t decodeUtf8(const char* s, std::size_t n, std::size_t& i) {
    auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) throw "malformed UTF-8";
    char32_t u = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= n) throw "truncated UTF-8";
        auto d = static_cast<unsigned char>(s[i++]);
        if ((d & 0xC0) != 0x80) throw "malformed UTF-8";
        u = (u << 6) | (d & 0x3F);
    }
    return u;
}

template <std::size_t N>
struct Utf8Literal {
    char chars[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (std::size_t k = 0; k < N; ++k) chars[k] = s[k];
    }
    consteval std::size_t encodedLength() const {
        std::size_t count = 0;
        for (std::size_t i = 0; i + 1 < N;) {
            char32_t u = decodeUtf8(chars, N - 1, i);
            if (byteFor(u) < 0) throw "character not in code page 737";
            ++count;
        }
        return count;
    }
};

template <Utf8Literal S>
struct Encoded {
    static constexpr std::size_t size = S.encodedLength();
    static constexpr std::array<char, size + 1> bytes = [] {
        std::array<char, size + 1> out{};
        std::size_t o = 0;
        for (std::size_t i = 0; i + 1 < sizeof(S.chars);)
            out[o++] = static_cast<char>(byteFor(decodeUtf8(S.chars, sizeof(S.chars) - 1, i)));
        return out;
    }();
};

}  // namespace cp737detail

namespace literals {
template <cp737detail::Utf8Literal S>
constexpr std::string_view operator""_cp() {
    using E = cp737detail::Encoded<S>;
    return std::string_view(E::bytes.data(), E::size);
}
}  // namespace literals

// Run-time conversions, for the keyboard (typed text arrives as Unicode) and for the text
// screen written to standard output at the end of a run.
std::optional<std::uint8_t> cp737FromUnicode(char32_t u);
std::string cp737ToUtf8(std::string_view cp737);
// Decodes UTF-8 and encodes every character the code page has; others become '?'.
std::string utf8ToCp737(std::string_view utf8);
void appendUtf8(std::string& out, char32_t u);

}  // namespace zarvoni
