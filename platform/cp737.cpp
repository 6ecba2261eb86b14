#include "platform/cp737.h"

#include <unordered_map>

namespace zarvoni {

const std::array<char32_t, 256> cp737ToUnicode = cp737detail::table;

std::optional<std::uint8_t> cp737FromUnicode(char32_t u) {
    static const std::unordered_map<char32_t, std::uint8_t> reverse = [] {
        std::unordered_map<char32_t, std::uint8_t> m;
        for (int b = 255; b >= 0x20; --b)
            m[cp737detail::table[static_cast<std::size_t>(b)]] = static_cast<std::uint8_t>(b);
        m[0x0387] = 0xFA;
        m[0x037E] = ';';
        return m;
    }();
    if (u < 0x20) return static_cast<std::uint8_t>(u);
    auto it = reverse.find(u);
    if (it == reverse.end()) return std::nullopt;
    return it->second;
}

void appendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

std::string cp737ToUtf8(std::string_view cp737) {
    std::string out;
    out.reserve(cp737.size() * 2);
    for (unsigned char c : cp737) {
        // A zero cell is a blank on screen.
        appendUtf8(out, c == 0 ? U' ' : cp737ToUnicode[c]);
    }
    return out;
}

std::string utf8ToCp737(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t u = 0;
        try {
            u = cp737detail::decodeUtf8(utf8.data(), utf8.size(), i);
        } catch (const char*) {
            out += '?';
            continue;
        }
        auto b = cp737FromUnicode(u);
        out += b ? static_cast<char>(*b) : '?';
    }
    return out;
}

std::string shortQuote(std::string_view text) {
    constexpr std::size_t kMost = 40;
    std::string out;
    std::size_t i = 0;
    while (i < text.size() && out.size() < kMost) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        std::size_t start = i;
        try {
            if (length > 1) cp737detail::decodeUtf8(text.data(), text.size(), i);
        } catch (const char*) {
            length = 0;
        }
        if (length <= 1) {
            out += c < 0x20 || c >= 0x7F ? '?' : static_cast<char>(c);
            i = start + 1;
        } else if (out.size() + length > kMost) {
            break;
        } else {
            out.append(text.substr(start, length));
            i = start + length;
        }
    }
    if (i < text.size()) out += "...";
    return out;
}

}  // namespace zarvoni
