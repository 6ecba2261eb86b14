// The data-file check: one CRC-32 over the 18 picture files, in a fixed order, against the
// sum of the files shipped with the program. Part of the start-up log.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zarvoni {

// The CRC-32 of the shipped assets/data files in the order of dataFileExtensions (the icons'
// first 766 bytes, the whole title picture). When the art changes, this changes with it;
// the data-check test says the new value.
inline constexpr std::uint32_t dataFilesCrc = 0x6EA4DB33;

// The order of the sum: the icons .O10 to .O17, then .OV1 to .OV9, then the title picture.
inline constexpr std::array<std::string_view, 18> dataFileExtensions = {
    ".O10", ".O11", ".O12", ".O13", ".O14", ".O15", ".O16", ".O17", ".OV1",
    ".OV2", ".OV3", ".OV4", ".OV5", ".OV6", ".OV7", ".OV8", ".OV9", ".OVL",
};

// Prints its log line and returns when the files are intact; otherwise ends the program with
// exit code 3 (throws ProgramExit). A read error of the system throws RuntimeError.
void checkDataFiles();

}  // namespace zarvoni
