// The data-file check: one CRC-32 over the 18 picture files, in a fixed order, against the
// sum of the files shipped with the program. Part of the start-up log.
#pragma once

#include <cstdint>

#include "formats/data_files.h"

namespace zarvoni {

// The CRC-32 of the shipped assets/data files in the order of dataFileExtensions (the icons'
// first 766 bytes, the whole title picture), worked out by the build from assets/data
// (integrity/tools/datasum.cpp), so it changes with the art.
extern const std::uint32_t dataFilesCrc;

// Prints its log line and returns when the files are intact; otherwise ends the program with
// exit code 3 (throws ProgramExit). A read error of the system throws RuntimeError.
void checkDataFiles();

}  // namespace zarvoni
