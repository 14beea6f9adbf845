// The lookup engine of one page: its active language, the packs it has loaded, and `t`.
//
// Lookup order: the active pack, then the fallback language's pack, then the key itself. A pack that fails
// to load simply contributes no texts, so the lookup falls through to the next step.
//
// Not thread-safe: a translator belongs to the session (core thread) that made it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "i18n/language_pack.h"
#include "i18n/placeholders.h"

namespace kt::i18n {

class Translator {
 public:
  // Supplies the pack of a code; nothing when it cannot be loaded.
  using PackLoader = std::function<std::optional<LanguagePack>(std::string_view code)>;

  // Starts in the language the language list gives for `code` (the fallback for none), loading
  // its pack and the fallback's through `loader` (the data's packs by default).
  explicit Translator(std::string_view code = {}, PackLoader loader = loadLanguagePack);

  // Makes the language list's code for `code` the active language, loading packs not loaded
  // yet. Each pack is asked for once per translator, also when it failed to load.
  void setLanguage(std::string_view code);

  // The active code: one of the language list's.
  const std::string& lang() const { return lang_; }

  // The text for `key` in the active language with its placeholders filled from `values`.
  std::string t(std::string_view key, const TextValues& values = {}) const;

  // Every text the active language resolves to, as a JSON object key -> text: the fallback
  // language's texts overlaid by the active pack's. Placeholders are left as written, for the views to
  // fill by the same rule as `t` (i18n/placeholders.h); a key missing here shows as the key itself.
  nlohmann::json resolvedTexts() const;

 private:
  void ensureLoaded(std::string_view code);
  const LanguagePack* loaded(std::string_view code) const;
  const std::string* lookup(std::string_view key) const;

  PackLoader loader_;
  // Every code asked for so far; nothing for a pack that failed to load.
  std::map<std::string, std::optional<LanguagePack>, std::less<>> packs_;
  std::string lang_;
};

}  // namespace kt::i18n
