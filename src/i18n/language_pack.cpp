/*
 * Reads a language's texts from the embedded files and finds them by key. loadLanguagePack fetches
 * the document, passes it to LanguagePack::fromJson and logs the reason when either step fails.
 * Damaged, absent and malformed packs all come back as an empty optional.
 */
#include "i18n/language_pack.h"

#include <nlohmann/json.hpp>

#include "base/console.h"
#include "embedded/embedded_files.h"

namespace kt::i18n {

std::optional<LanguagePack> LanguagePack::fromJson(std::string_view document) {
  const auto parsed = nlohmann::json::parse(document, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return std::nullopt;  // also a parse failure (discarded value)
  Texts texts;
  for (const auto& [key, value] : parsed.items()) {
    // One wrong value rejects the whole pack: {"a": "x", "b": {"c": "y"}} gives nothing, not a
    // pack with just "a".
    if (!value.is_string()) return std::nullopt;
    texts.emplace(key, value.get<std::string>());
  }
  return LanguagePack(std::move(texts));
}

const std::string* LanguagePack::find(std::string_view key) const {
  // The map's transparent comparison lets a string_view be looked up without building a string.
  // The returned pointer is good only while this pack lives unchanged.
  const auto it = texts_.find(key);
  return it == texts_.end() ? nullptr : &it->second;
}

std::optional<LanguagePack> loadLanguagePack(std::string_view code) {
  const std::string path = "/locales/" + std::string(code) + ".json";
  std::optional<std::string> document;
  try {
    document = embedded::readDataFile(path);
  } catch (const embedded::EmbeddedFileError& e) {
    // A damaged entry counts as a pack that failed to load; the texts fall back.
    logWarn("language pack " + path + " is damaged: " + e.what());
    return std::nullopt;
  }
  if (!document) {
    logInfo("language pack " + path + " is not shipped");
    return std::nullopt;
  }
  auto pack = LanguagePack::fromJson(*document);
  if (!pack) logWarn("language pack " + path + " is not a flat table of texts");
  return pack;
}

}  // namespace kt::i18n
