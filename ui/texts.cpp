/*
 * Looks up the program's words for the language of the current run. The language is kept in run
 * state, and text() reads it on each call, so a change takes effect at the next lookup. The yes/no
 * keys are catalogue texts too, so they follow the same choice.
 */
#include "ui/texts.h"

#include "platform/run_state.h"

namespace zarvoni {

extern const Catalogue greekTexts;
extern const Catalogue englishTexts;

namespace {

struct LanguageChoice {
    Language language = kDefaultLanguage;
};

// The size test comes first: an empty key has no key[0], and a key of several bytes must not match
// by its first.
bool isOneOf(std::string_view key, Text keys) {
    return key.size() == 1 && text(keys).find(key[0]) != std::string_view::npos;
}

}  // namespace

std::optional<Language> languageByCode(std::string_view code) {
    for (const LanguageName& l : kLanguages)
        if (l.code == code) return l.language;
    return std::nullopt;
}

std::string_view codeOfLanguage(Language language) {
    for (const LanguageName& l : kLanguages)
        if (l.language == language) return l.code;
    // A value outside the table gets the first row's code, "el".
    return kLanguages[0].code;
}

std::string_view languageCodesText() { return "el or en"; }

Language currentLanguage() { return runState<LanguageChoice>().language; }
void chooseLanguage(Language language) { runState<LanguageChoice>().language = language; }

const Catalogue& catalogueOf(Language language) { return language == Language::english ? englishTexts : greekTexts; }

std::string_view text(Text key) { return catalogueOf(currentLanguage())[static_cast<std::size_t>(key)]; }

bool isYesKey(std::string_view key) { return isOneOf(key, Text::yesKeys); }
bool isNoKey(std::string_view key) { return isOneOf(key, Text::noKeys); }

AnswerKeys answerKeys() {
    // Each language's keys begin with the Latin capital and small letter.
    return {text(Text::yesKeys)[1], text(Text::noKeys)[1]};
}

}  // namespace zarvoni
