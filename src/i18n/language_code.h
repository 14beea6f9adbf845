// The languages the program speaks, read from the data's language list (resources/languages.json)
// on first use: each one's code (the name of its pack under locales/), its own name for the
// language menu, the page's language mark, the codes it also answers to and the tray's quit
// text. Every code that reaches the lookup, the stored choice or the pack loader passes through
// `languageCode`, so only listed languages are ever active.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kt::i18n {

// The list is not of the shape below; the message names the member.
struct LanguageListError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Language {
  std::string code;                       // "en_US", the pack "locales/en_US.json"
  std::string name;                       // in the language itself: "English"
  std::string pageLanguage;               // the page's lang attribute: "en"
  std::vector<std::string> alsoCalled;    // other codes that choose it: "en"
  std::string trayQuit;                   // the tray's quit item before the views give their texts
  std::vector<std::string> untranslated;  // keys of the fallback pack this pack leaves to it
};

struct LanguageList {
  std::vector<Language> languages;  // in the menu's order
  std::size_t fallback = 0;         // the default language and the fallback pack of every lookup
};

// Parses and checks a language list's text. Throws LanguageListError.
LanguageList parseLanguageList(std::string_view text);

// The data's list, read on first use; throws LanguageListError when it is missing or malformed.
const std::vector<Language>& languages();
const Language& fallbackLanguage();

// The listed language a code chooses: its code, or one it is also called by (exact letters);
// anything else (another language, other letter case, empty) gives the fallback's code.
std::string_view languageCode(std::string_view given);

// The page's language attribute for the language `given` chooses.
std::string_view documentLanguageMark(std::string_view given);

// The tray's quit text for the language `given` chooses.
std::string_view trayQuitText(std::string_view given);

}  // namespace kt::i18n
