// The machine's 18 data files beside the program: 17 icons and the title picture, named
// ZARVONI and an extension, in the order the data-file check sums them. The asset tool
// makes them in this order too.
#pragma once

#include <array>
#include <string_view>

namespace zarvoni {

inline constexpr std::string_view kDataFileStem = "ZARVONI";
// The icons .O10 to .O17, then .OV1 to .OV9, then the title picture.
inline constexpr std::array<std::string_view, 18> dataFileExtensions = {
    ".O10", ".O11", ".O12", ".O13", ".O14", ".O15", ".O16", ".O17", ".OV1",
    ".OV2", ".OV3", ".OV4", ".OV5", ".OV6", ".OV7", ".OV8", ".OV9", ".OVL",
};
inline constexpr std::string_view kTitleExtension = ".OVL";

}  // namespace zarvoni
