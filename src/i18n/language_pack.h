// A language's texts by key, as carried in the embedded file table under
// "/locales/<code>.json": one flat JSON object of text values.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kt::i18n {

class LanguagePack {
 public:
  using Texts = std::map<std::string, std::string, std::less<>>;

  LanguagePack() = default;
  explicit LanguagePack(Texts texts) : texts_(std::move(texts)) {}

  // Parses a pack document. Nothing when it is not JSON, not an object, or holds a value that
  // is not a text: a half-read pack would hide missing texts behind wrong ones.
  static std::optional<LanguagePack> fromJson(std::string_view document);

  // The text under exactly this key (a key with dots is one key), or null. An empty text is a
  // text.
  const std::string* find(std::string_view key) const;

  const Texts& texts() const { return texts_; }

 private:
  Texts texts_;
};

// The embedded pack of `code` ("zh_CN", "en_US"), or nothing when the file table has none or
// it does not parse.
std::optional<LanguagePack> loadLanguagePack(std::string_view code);

}  // namespace kt::i18n
