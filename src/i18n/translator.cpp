/*
 * Resolves text keys against the active language's pack and the fallback's. setLanguage settles
 * the code and fills the pack cache, which the const lookups then only read, so both packs must
 * have been asked for before any lookup.
 */
#include "i18n/translator.h"

#include <utility>

#include "i18n/language_code.h"

namespace kt::i18n {

Translator::Translator(std::string_view code, PackLoader loader) : loader_(std::move(loader)) { setLanguage(code); }

void Translator::setLanguage(std::string_view code) {
  // An unlisted code becomes the fallback's here; the second ensureLoaded below then finds its
  // entry already present.
  lang_ = std::string(languageCode(code));
  ensureLoaded(std::string_view(fallbackLanguage().code));
  ensureLoaded(lang_);
}

void Translator::ensureLoaded(std::string_view code) {
  // A failed load is stored as an empty entry too, which keeps it from being retried. An empty
  // loader counts as a failure.
  if (packs_.find(code) == packs_.end()) packs_.emplace(std::string(code), loader_ ? loader_(code) : std::nullopt);
}

const LanguagePack* Translator::loaded(std::string_view code) const {
  const auto it = packs_.find(code);
  return it != packs_.end() && it->second ? &*it->second : nullptr;
}

const std::string* Translator::lookup(std::string_view key) const {
  for (const LanguagePack* p : {loaded(lang_), loaded(std::string_view(fallbackLanguage().code))}) {
    if (!p) continue;
    if (const std::string* text = p->find(key)) return text;
  }
  return nullptr;
}

std::string Translator::t(std::string_view key, const TextValues& values) const {
  const std::string* text = lookup(key);
  return fillPlaceholders(text ? std::string_view(*text) : key, values);
}

nlohmann::json Translator::resolvedTexts() const {
  nlohmann::json texts = nlohmann::json::object();
  // The reverse of lookup()'s order: the active pack comes last so that its texts overwrite the
  // fallback's.
  for (const LanguagePack* p : {loaded(std::string_view(fallbackLanguage().code)), loaded(lang_)}) {
    if (!p) continue;
    for (const auto& [key, text] : p->texts()) texts[key] = text;
  }
  return texts;
}

}  // namespace kt::i18n
