// The program's texts by language. Each language is one catalogue (ui/texts_<code>.cpp) that
// holds every text under its key, in code page 737; the Greek one is the program's own, every
// slip kept, the others are ours. The language is the port's choice for a run, made by the
// program that starts it (the window, the headless driver, the page) before the run begins;
// ZARVONI.CFG knows nothing of it. A new language is a new catalogue and a row in
// kLanguages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/input_context.h"

namespace zarvoni {

enum class Language : std::uint8_t { greek, english };

struct LanguageName {
    Language language;
    std::string_view code;  // as options, window.conf, recordings and the page's address write it
};
inline constexpr std::array<LanguageName, 2> kLanguages = {{{Language::greek, "el"}, {Language::english, "en"}}};
// kept on purpose: NOT-BUGS.md, «The game speaks English too; Greek stays the default»
inline constexpr Language kDefaultLanguage = Language::greek;

std::optional<Language> languageByCode(std::string_view code);
std::string_view codeOfLanguage(Language language);
// "el or en", for the messages that refuse another value.
std::string_view languageCodesText();

// The run's language; a new run starts in the default.
Language currentLanguage();
void chooseLanguage(Language language);

enum class Text : std::uint8_t {
    // start-up log
    bannerCredit,
    titleGreeting,
    adapterIs,
    adapterUnsuitable,
    adapterLaterVersions,
    adapterSuitable,
    // self-check
    selfCheckStart,
    selfCheckEnd,
    theFile,
    fileNotFound,
    maybeInfected,
    selfCheckProblem,
    fileChanged,
    ifYouAreSure,
    useItAsItIs,
    ifYouBelieve,
    fileInfected,
    virusInMemory,
    updateSumQuestion,
    // configuration file
    configOpening,
    configAbsent,
    configNotFound,
    configCreateQuestion,
    configCreating,
    configNotCreating,
    configWrongVersion,
    configDeleteIt,
    configTampered,
    yesButton,
    noButton,
    // data-file check
    dataCheckStart,
    dataCheckFailed,
    // the error trap and the farewell
    trapOutOfMemory,
    trapDamagedConfig,
    trapDeleteIt,
    trapMissingFile,
    trapNeedsAllFiles,
    farewell,
    // main menu: three items of the same width
    menuNewGame,
    menuSettings,
    menuEnd,
    // help, its lines joined with "|"
    help,
    // settings dialog
    settingsTitle,
    gambleLimitLabel,
    endCoinsLabel,
    lowerSpinLimitLabel,
    upperSpinLimitLabel,
    spinLimitTooLow,
    spinLimitOk,
    saveSettingsQuestion,
    // coin entry and the game screen
    coinsPrompt,
    zeroCoins,
    zeroCoinsOk,
    coinsLabel,
    highWinsLabel,
    spinWinLabel,
    yourWinLabel,
    crisCrossLabel,
    quitQuestion,
    gameLost,
    carryUpQuestion,
    // the keys that answer a yes/no question, each one byte
    yesKeys,
    noKeys,
    count
};
inline constexpr std::size_t kTextCount = static_cast<std::size_t>(Text::count);

using Catalogue = std::array<std::string_view, kTextCount>;

// A catalogue's row: the key beside its text, so a catalogue reads as a table and a row out
// of place does not compile.
struct TextRow {
    Text key;
    std::string_view text;
};
consteval Catalogue makeCatalogue(const TextRow (&rows)[kTextCount]) {
    Catalogue c{};
    for (std::size_t i = 0; i < kTextCount; ++i) {
        if (rows[i].key != static_cast<Text>(i)) throw "catalogue rows out of the keys' order";
        c[i] = rows[i].text;
    }
    return c;
}

const Catalogue& catalogueOf(Language language);
// The text in the run's language.
std::string_view text(Text key);

// Whether a key (as pollKey gives it) answers yes or no in the run's language.
bool isYesKey(std::string_view key);
// The yes and no keys of the language as a host's buttons give them (Latin, lower case).
AnswerKeys answerKeys();
bool isNoKey(std::string_view key);

}  // namespace zarvoni
