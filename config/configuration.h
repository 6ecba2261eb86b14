// ZARVONI.CFG, the file beside the program that keeps the machine's four limits: the
// version tag "V4.0", then gambleLimit, endCoins, lowerSpinLimit and upperSpinLimit, one a
// line in the number format (" 100 "), every line ended by CR LF.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"

namespace zarvoni {

// kept on purpose: NOT-BUGS.md, «The error texts name older versions»
inline constexpr std::string_view kConfigurationVersion = "V4.0";
// Longest value lines the reader takes: seven digits (lines 2 and 3) and three digits
// (lines 4 and 5), each between its sign position and its trailing blank.
inline constexpr std::size_t kLargeValueLineLimit = 9;
inline constexpr std::size_t kSpinLimitLineLimit = 5;
// Spin limits below this are raised to it.
inline constexpr std::int16_t kLeastSpinLimit = 20;

// programDir + "ZARVONI" + ".CFG".
std::string configurationFileName(const std::string& programDir);

// The five lines the file holds for these settings (without their line ends).
std::vector<std::string> configurationLines(const Settings& values);

enum class ConfigurationVerdict : std::uint8_t {
    ok,
    wrongVersion,  // line 1 is not exactly the version tag
    tampered,      // a value line longer than its limit, or a value its field cannot hold
};
// Reads the five lines through nextLine, which raises RuntimeError(errorCode::inputPastEnd)
// when the file has no more. values is changed only when the verdict is ok.
ConfigurationVerdict readConfiguration(const std::function<std::string()>& nextLine, Settings& values);

// At start-up, on the text screen where the log goes on: reads the file into values, or
// offers to create it with the defaults when it is missing. Returns only when values are
// set; otherwise prints why and ends the program with exit code 3. A file that ends early
// reaches the error trap as RuntimeError(errorCode::inputPastEnd).
void loadConfiguration(Settings& values, const std::string& programDir);

// Replaces the file with these values: the old file stays as it was unless the new one has
// been written completely. A failure throws RuntimeError (the error trap reports it).
void writeConfiguration(const std::string& programDir, const Settings& values);

}  // namespace zarvoni
