#include "i18n/language_pack.h"

#include <nlohmann/json.hpp>

#include "embedded/embedded_files.h"

namespace kt::i18n {

std::optional<LanguagePack> LanguagePack::fromJson(std::string_view document) {
  const auto parsed = nlohmann::json::parse(document, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return std::nullopt;  // also a parse failure (discarded value)
  Texts texts;
  for (const auto& [key, value] : parsed.items()) {
    if (!value.is_string()) return std::nullopt;
    texts.emplace(key, value.get<std::string>());
  }
  return LanguagePack(std::move(texts));
}

const std::string* LanguagePack::find(std::string_view key) const {
  const auto it = texts_.find(key);
  return it == texts_.end() ? nullptr : &it->second;
}

std::optional<LanguagePack> loadLanguagePack(std::string_view code) {
  std::optional<std::string> document;
  try {
    document = embedded::readFile("/locales/" + std::string(code) + ".json");
  } catch (const embedded::EmbeddedFileError&) {
    return std::nullopt;  // a damaged entry counts as a pack that failed to load
  }
  if (!document) return std::nullopt;
  return LanguagePack::fromJson(*document);
}

}  // namespace kt::i18n
