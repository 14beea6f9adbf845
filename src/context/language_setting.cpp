/*
 * Passes every code, stored or handed in, through i18n::languageCode, so callers and the store see
 * only its result.
 */
#include "context/language_setting.h"

#include "base/console.h"
#include "i18n/language_code.h"

namespace kt::context {

std::string loadLanguage(KvStore& store) {
  const std::optional<std::string> stored = store.get(kLanguageSettingKey);
  std::string lang(i18n::languageCode(stored.value_or(i18n::fallbackLanguage().code)));
  // An empty optional differs from any string, so a first load writes the fallback; a code that is
  // already listed costs no write.
  if (stored != lang) store.set(kLanguageSettingKey, lang);
  return lang;
}

std::string loadLanguageOrDefault(KvStore& store) {
  try {
    // A failed write-back is caught here too, and likewise gives the fallback.
    return loadLanguage(store);
  } catch (const std::exception& e) {
    logWarn(std::string("the language choice could not be read: ") + e.what());
    return i18n::fallbackLanguage().code;
  }
}

std::string saveLanguage(KvStore& store, std::string_view code) {
  std::string lang(i18n::languageCode(code));
  store.set(kLanguageSettingKey, lang);
  return lang;
}

}  // namespace kt::context
