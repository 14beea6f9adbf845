// The user's language choice, kept in the key-value store under "language".
#pragma once

#include <string>
#include <string_view>

#include "context/kv_store.h"

namespace kt::context {

inline constexpr const char* kLanguageSettingKey = "language";

// The active language: the language list's code for the stored code (i18n/language_code.h),
// the fallback's (zh_CN) when nothing is stored. The result is written back when the stored
// value differs from it (first start, "en", an unknown code), so the store always ends up
// holding a listed code.
// Throws KvStoreError when the store cannot be read or written.
std::string loadLanguage(KvStore& store);

// `loadLanguage` for whoever must go on without it (a page, the tray): a store that cannot be
// read is logged and gives the fallback's code.
std::string loadLanguageOrDefault(KvStore& store);

// Stores the language list's code for `code` and returns it. Throws KvStoreError on failure.
std::string saveLanguage(KvStore& store, std::string_view code);

}  // namespace kt::context
