/*
 * Matches codes exactly, so "EN" becomes "zh_CN" in `languageCode` but "en" in
 * `documentLanguageMark`.
 */
#include "i18n/language_code.h"

namespace kt::i18n {

std::string_view languageCode(std::string_view given) {
  if (given == "en" || given == "en_US") return "en_US";
  return kFallbackLanguage;
}

std::string_view documentLanguageMark(std::string_view given) {
  return given == "zh_CN" || given == "zh" ? "zh" : "en";
}

}  // namespace kt::i18n
