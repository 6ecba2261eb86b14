#pragma once

#include <array>
#include <string_view>

#include "formats/data_files.h"

namespace assets {

// One icon file of the machine: the picture slot it fills at start-up and
// how many of its 32 columns the slot keeps (the capture of the narrower
// slots drops the rightmost columns, so art must stay inside them).
struct IconAsset {
    std::string_view fileName;
    int slot;
    int visibleWidth_px;
    std::string_view role;
};

inline constexpr std::array<IconAsset, 17> iconAssets{{
    {"ZARVONI.O10", 0, 32, "reel symbol 1"},
    {"ZARVONI.OV3", 1, 32, "reel symbol 2"},
    {"ZARVONI.OV7", 2, 32, "reel symbol 3"},
    {"ZARVONI.OV5", 3, 32, "reel symbol 4"},
    {"ZARVONI.OV6", 4, 32, "reel symbol 5"},
    {"ZARVONI.OV2", 5, 32, "reel symbol 6"},
    {"ZARVONI.OV4", 6, 32, "reel symbol 7"},
    {"ZARVONI.O11", 7, 32, "reel symbol 8"},
    {"ZARVONI.OV9", 8, 32, "reel symbol 9"},
    {"ZARVONI.OV8", 9, 32, "reel symbol 10"},
    {"ZARVONI.OV1", 10, 32, "reel symbol 11"},
    {"ZARVONI.O12", 11, 30, "reel symbol 12"},
    {"ZARVONI.O13", 12, 31, "reel symbol 13"},
    {"ZARVONI.O15", 13, 30, "gamble lamp 3"},
    {"ZARVONI.O14", 14, 29, "gamble lamp 4"},
    {"ZARVONI.O16", 15, 28, "gamble lamp 1"},
    {"ZARVONI.O17", 16, 27, "gamble lamp 2"},
}};

inline constexpr std::string_view titleFileName = "ZARVONI.OVL";
// The picture the installed game shows as its icon on the desktop and in the task bar.
inline constexpr std::string_view appIconFileName = "ZARVONI.OV7";

// The tool makes exactly the program's data files (formats/data_files.h): each icon and the
// title once.
constexpr bool makesEveryDataFile() {
    for (std::string_view extension : zarvoni::dataFileExtensions) {
        int made = 0;
        for (const IconAsset& icon : iconAssets)
            if (icon.fileName.substr(zarvoni::kDataFileStem.size()) == extension &&
                icon.fileName.starts_with(zarvoni::kDataFileStem))
                ++made;
        if (titleFileName.substr(zarvoni::kDataFileStem.size()) == extension) ++made;
        if (made != 1) return false;
    }
    return iconAssets.size() + 1 == zarvoni::dataFileExtensions.size();
}
static_assert(makesEveryDataFile());

inline constexpr int iconSize_px = 32;
inline constexpr int iconFileSize_bytes = 766;
inline constexpr int titleWidth_px = 640;
inline constexpr int titleHeight_px = 480;

}  // namespace assets
