// The keys that type no text, and the space bar, by name, as the BIOS hands them over:
// ASCII code, or 0 and the scan code. Key scripts name them; the window maps its keys
// onto them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace zarvoni {

struct NamedKey {
    std::string_view name;
    std::uint8_t ascii, scan;
};

// clang-format off
inline constexpr NamedKey kNamedKeys[] = {
    {"enter", 13, 0x1C}, {"esc", 27, 0x01},    {"tab", 9, 0x0F},        {"backspace", 8, 0x0E},
    {"space", 32, 0x39}, {"up", 0, 0x48},      {"down", 0, 0x50},       {"left", 0, 0x4B},
    {"right", 0, 0x4D},  {"home", 0, 0x47},    {"end", 0, 0x4F},        {"insert", 0, 0x52},
    {"delete", 0, 0x53}, {"pageup", 0, 0x49},  {"pagedown", 0, 0x51},   {"f1", 0, 0x3B},
    {"f2", 0, 0x3C},     {"f3", 0, 0x3D},      {"f4", 0, 0x3E},         {"f5", 0, 0x3F},
    {"f6", 0, 0x40},     {"f7", 0, 0x41},      {"f8", 0, 0x42},         {"f9", 0, 0x43},
    {"f10", 0, 0x44},
};
// clang-format on

// Where the key of that name stands in kNamedKeys, or -1.
constexpr int namedKeyIndex(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kNamedKeys); ++i)
        if (kNamedKeys[i].name == name) return static_cast<int>(i);
    return -1;
}
// The key of that name, or nullptr.
inline const NamedKey* namedKey(std::string_view name) {
    int i = namedKeyIndex(name);
    return i < 0 ? nullptr : &kNamedKeys[static_cast<std::size_t>(i)];
}

}  // namespace zarvoni
