// Which language codes the program knows. Only two packs can ever be active; every code that
// reaches the lookup, the stored choice or the pack loader passes through `languageCode`.
#pragma once

#include <string_view>

namespace kt::i18n {

// The default language and the fallback pack of every lookup.
inline constexpr std::string_view kFallbackLanguage = "zh_CN";

// The code table: "zh" and "zh_CN" give "zh_CN", "en" and "en_US" give "en_US", anything else
// (another language, other letter case, empty) gives "zh_CN".
std::string_view languageCode(std::string_view given);

// The page's language attribute for a code as given: "zh" for "zh_CN" and "zh", "en" for
// everything else. Applied to the table's result it is "zh" exactly when the language is zh_CN.
std::string_view documentLanguageMark(std::string_view given);

}  // namespace kt::i18n
