/*
 * Turns the embedded languages.json into a checked list and tells which listed language a given
 * code picks. The public lookups go through chosen(), which walks languages(); that reaches
 * list(), where the file is read and parsed on first use. Parsing checks each member while copying
 * it, so a list that comes back has at least one language, no code claimed twice and a fallback
 * index within range. The lookups rely on these rules and do not check them again.
 */
#include "i18n/language_code.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "embedded/embedded_files.h"

namespace kt::i18n {

namespace {

using Json = nlohmann::json;

// Does not return, so callers carry on as if their check had passed: member() dereferences its
// iterator right after the end() test.
[[noreturn]] void fail(const std::string& member, const std::string& problem) {
  throw LanguageListError("the language list's \"" + member + "\" " + problem);
}

// `at` is the path to `object`, either empty or ending in a dot, so "languages[2]." and "code"
// give "languages[2].code" in the message. The result refers into `object` and must not outlive
// it.
const Json& member(const Json& object, const std::string& at, const char* name) {
  auto it = object.find(name);
  if (it == object.end()) fail(at + name, "is missing");
  return *it;
}

std::string text(const Json& value, const std::string& where) {
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) fail(where, "must be a non-empty text");
  return value.get<std::string>();
}

// Unlike member(), a missing list is allowed and gives an empty one. A member that is present must
// be an array, so an explicit null fails.
std::vector<std::string> texts(const Json& object, const std::string& at, const char* name) {
  std::vector<std::string> out;
  auto it = object.find(name);
  if (it == object.end()) return out;
  if (!it->is_array()) fail(at + name, "must be a list of texts");
  for (std::size_t i = 0; i < it->size(); ++i) out.push_back(text((*it)[i], at + name + "[" + std::to_string(i) + "]"));
  return out;
}

// A code names a pack file: letters, digits, "_" and "-" only.
std::string code(const Json& value, const std::string& where) {
  auto out = text(value, where);
  if (!std::all_of(out.begin(), out.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
      }))
    fail(where, "must be letters, digits, \"_\" and \"-\"");
  return out;
}

Language languageOf(const Json& json, const std::string& at) {
  // Drops the trailing dot of the path: "languages[2]." is reported as "languages[2]".
  if (!json.is_object()) fail(at.substr(0, at.size() - 1), "must be an object");
  // Unknown names are refused so that a misspelt optional member, such as alsoCalled, is an error
  // and not silently taken as absent. "about" is accepted but not copied.
  for (const auto& [name, value] : json.items())
    if (name != "about" && name != "code" && name != "name" && name != "pageLanguage" && name != "alsoCalled" &&
        name != "trayQuit" && name != "untranslated")
      fail(at + name, "is not a member it can have");
  Language language;
  language.code = code(member(json, at, "code"), at + "code");
  language.name = text(member(json, at, "name"), at + "name");
  language.pageLanguage = code(member(json, at, "pageLanguage"), at + "pageLanguage");
  language.trayQuit = text(member(json, at, "trayQuit"), at + "trayQuit");
  // texts() only checks for non-empty texts, so each alias is wrapped as JSON again to pass the
  // stricter character check of code().
  for (std::size_t i = 0; const auto& also : texts(json, at, "alsoCalled"))
    language.alsoCalled.push_back(code(Json(also), at + "alsoCalled[" + std::to_string(i++) + "]"));
  language.untranslated = texts(json, at, "untranslated");
  return language;
}

const LanguageList& list() {
  // The static is set once, even with several threads calling. If the lambda throws, it stays
  // unset and the next call reads the file again.
  static const LanguageList parsed = [] {
    std::optional<std::string> document;
    try {
      document = embedded::readDataFile("/languages.json");
    } catch (const embedded::EmbeddedFileError& e) {
      throw LanguageListError(std::string("the language list cannot be read: ") + e.what());
    }
    if (!document) throw LanguageListError("the language list languages.json is missing from the application's files");
    return parseLanguageList(*document);
  }();
  return parsed;
}

// At most one language can match, since parseLanguageList refuses repeated codes and aliases. The
// pointer leads into the static list and stays valid while that list lives.
const Language* chosen(std::string_view given) {
  for (const auto& language : languages()) {
    if (language.code == given) return &language;
    for (const auto& also : language.alsoCalled)
      if (also == given) return &language;
  }
  return nullptr;
}

}  // namespace

LanguageList parseLanguageList(std::string_view document) {
  Json json;
  try {
    json = Json::parse(document);
  } catch (const Json::exception& e) {
    throw LanguageListError(std::string("the language list is not valid JSON: ") + e.what());
  }
  if (!json.is_object()) throw LanguageListError("the language list must be a JSON object");
  for (const auto& [name, value] : json.items())
    if (name != "about" && name != "fallback" && name != "languages") fail(name, "is not a member it can have");
  const auto& languages = member(json, "", "languages");
  if (!languages.is_array() || languages.empty()) fail("languages", "must list at least one language");
  LanguageList out;
  // Holds the codes and aliases of the languages read so far, as both share one namespace in
  // chosen(). If the first language has the alias "en" and the second lists "en" too, the second
  // fails with "languages[1].code" in the message.
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < languages.size(); ++i) {
    const auto at = "languages[" + std::to_string(i) + "].";
    auto language = languageOf(languages[i], at);
    std::vector<std::string> own = language.alsoCalled;
    own.push_back(language.code);
    for (const auto& c : own) {
      if (std::find(codes.begin(), codes.end(), c) != codes.end()) fail(at + "code", "repeats the code " + c);
      codes.push_back(c);
    }
    out.languages.push_back(std::move(language));
  }
  const auto fallback = text(member(json, "", "fallback"), "fallback");
  // Only a language's main code counts here; an alias is refused as fallback.
  auto it = std::find_if(out.languages.begin(), out.languages.end(), [&](const auto& l) { return l.code == fallback; });
  if (it == out.languages.end()) fail("fallback", "must be the code of a listed language");
  // Other packs leave their untranslated keys to the fallback, which has no further pack to leave
  // its own to.
  if (!it->untranslated.empty()) fail("fallback", "names a language that leaves keys untranslated");
  // Kept as an index because a pointer into the vector would go wrong when the LanguageList is
  // copied.
  out.fallback = static_cast<std::size_t>(it - out.languages.begin());
  return out;
}

const std::vector<Language>& languages() { return list().languages; }

const Language& fallbackLanguage() { return list().languages[list().fallback]; }

// Both branches name strings inside the static list, so the returned view does not point at a
// temporary. The same holds for the two functions below.
std::string_view languageCode(std::string_view given) {
  const auto* language = chosen(given);
  return language ? language->code : fallbackLanguage().code;
}

std::string_view documentLanguageMark(std::string_view given) {
  const auto* language = chosen(given);
  return language ? language->pageLanguage : fallbackLanguage().pageLanguage;
}

std::string_view trayQuitText(std::string_view given) {
  const auto* language = chosen(given);
  return language ? language->trayQuit : fallbackLanguage().trayQuit;
}

}  // namespace kt::i18n
