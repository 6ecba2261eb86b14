#include "config/configuration.h"

#include <algorithm>
#include <optional>

#include "dos/dos_files.h"
#include "platform/cp737.h"
#include "platform/errors.h"
#include "runtime/colours.h"
#include "runtime/number_text.h"
#include "runtime/screen.h"
#include "ui/message_box.h"
#include "ui/texts.h"

namespace zarvoni {

namespace {

// The creation prompt's box: inner rectangle (10, 10)–(14, 70).
constexpr std::int16_t kPromptTop = 10, kPromptLeft = 10, kPromptBottom = 14, kPromptRight = 70;
constexpr std::size_t kPromptWidth = kPromptRight - kPromptLeft + 1;

// The directory as the screen shows it: host paths are UTF-8, the screen code page 737.
std::string shownDirectory(const std::string& programDir) { return utf8ToCp737(programDir); }

// The prompt's first line names the file. A DOS directory always fitted the box; a host
// path may be much longer and would be drawn off the screen, so it loses its leading part.
std::string promptFileLine(const std::string& programDir) {
    const std::string_view before = text(Text::configNotFound);
    const std::string_view after = "ZARVONI.CFG'";
    std::string dir = shownDirectory(programDir);
    std::size_t room = kPromptWidth - before.size() - after.size();
    // kept on purpose: NOT-BUGS.md, «A long program directory is shortened in the prompt»
    if (dir.size() > room) {
        std::string tail = dir.substr(dir.size() - (room - 3));
        // Start the tail at a directory boundary when there is one to start at.
        if (std::size_t slash = tail.find('/'); slash != std::string::npos && slash + 1 < tail.size())
            tail.erase(0, slash);
        dir = "..." + tail;
    }
    return std::string(before) + dir + std::string(after);
}

[[noreturn]] void refuse(std::string_view firstLine, std::string_view secondLine = {}) {
    printText("", true);
    printText(firstLine, true);
    if (!secondLine.empty()) printText(secondLine, true);
    throw ProgramExit{3};
}

}  // namespace

std::string configurationFileName(const std::string& programDir) { return programDir + "ZARVONI" + ".CFG"; }

std::vector<std::string> configurationLines(const Settings& values) {
    return {std::string(kConfigurationVersion), numberText(values.gambleLimit), numberText(values.endCoins),
            numberText(values.lowerSpinLimit), numberText(values.upperSpinLimit)};
}

ConfigurationVerdict readConfiguration(const std::function<std::string()>& nextLine, Settings& values) {
    // kept on purpose: NOT-BUGS.md, «The error texts name older versions»
    if (nextLine() != kConfigurationVersion) return ConfigurationVerdict::wrongVersion;
    std::string lines[4];
    for (std::string& line : lines) line = nextLine();
    constexpr std::size_t limits[4] = {kLargeValueLineLimit, kLargeValueLineLimit, kSpinLimitLineLimit,
                                       kSpinLimitLineLimit};
    for (int i = 0; i < 4; ++i)
        if (lines[i].size() > limits[i]) return ConfigurationVerdict::tampered;

    // Within the length limits only a spin limit of four or five digits can overflow its
    // 16-bit field; such a line is as foreign to the file as an over-long one.
    std::optional<std::int32_t> gamble = textToInt32(lines[0]), end = textToInt32(lines[1]);
    std::optional<std::int16_t> lower = textToInt16(lines[2]), upper = textToInt16(lines[3]);
    // kept on purpose: NOT-BUGS.md, «A spin limit beyond 16 bits is tampering; a read-only ZARVONI.CFG stays»
    if (!gamble || !end || !lower || !upper) return ConfigurationVerdict::tampered;
    values.gambleLimit = *gamble;
    values.endCoins = *end;
    values.lowerSpinLimit = std::max(*lower, kLeastSpinLimit);
    values.upperSpinLimit = std::max(*upper, kLeastSpinLimit);
    return ConfigurationVerdict::ok;
}

void loadConfiguration(Settings& values, const std::string& programDir) {
    const std::string name = configurationFileName(programDir);
    removeStaleTemporaries(name);
    printText(text(Text::configOpening), false);

    if (!fileExists(name)) {
        // A file that is there but cannot be read holds the player's values: it goes to the
        // error trap as it is, never to be replaced by the defaults.
        // kept on purpose: NOT-BUGS.md, «An unreadable ZARVONI.CFG is not replaced by the defaults»
        if (!fileIsAbsent(name)) throw RuntimeError(errorCode::permissionDenied, "cannot read " + name);
        printText(text(Text::configAbsent), false);
        int row = cursorRow(), column = cursorColumn();
        std::string question = promptFileLine(programDir) + "|" + std::string(text(Text::configCreateQuestion));
        ButtonAnswer answer = showMessageBox(question, {kPromptTop, kPromptLeft, kPromptBottom, kPromptRight},
                                             {text(Text::yesButton), text(Text::noButton), ""},
                                             {colour::black, colour::lightGrey, colour::white});
        locateCursor(row, column);
        printText(text(Text::configCreating), true);
        if (answer != 1) {
            printText(text(Text::configNotCreating), true);
            throw ProgramExit{3};
        }
        writeConfiguration(programDir, Settings{});
        values = Settings{};
        return;
    }

    LineReader file(name);
    Settings loaded = values;
    switch (readConfiguration([&file] { return file.readLine(); }, loaded)) {
        case ConfigurationVerdict::wrongVersion:
            refuse(std::string(text(Text::configWrongVersion)) + shownDirectory(programDir) + "ZARVONI" + ".CFG'",
                   text(Text::configDeleteIt));
        case ConfigurationVerdict::tampered: refuse(text(Text::configTampered));
        case ConfigurationVerdict::ok: break;
    }
    values = loaded;
    printText("Ok.", true);
    printText("", true);
}

void writeConfiguration(const std::string& programDir, const Settings& values) {
    const std::string name = configurationFileName(programDir);
    // Replacing goes round a read-only file's protection, which DOS would have kept.
    // kept on purpose: NOT-BUGS.md, «A spin limit beyond 16 bits is tampering; a read-only ZARVONI.CFG stays»
    if (fileExists(name)) requireReplaceable(name);
    LineWriter file(name);
    for (const std::string& line : configurationLines(values)) file.writeLine(line);
    file.commit();
}

}  // namespace zarvoni
