// The user's language choice, kept in the key-value store under "language".
#pragma once

#include <string>
#include <string_view>

#include "context/kv_store.h"

namespace kt::context {

inline constexpr const char* kLanguageSettingKey = "language";

// The active language: the code table's result for the stored code, "zh_CN" when nothing is
// stored. The result is written back when the stored value differs from it (first start, "en",
// an unknown code), so the store always ends up holding "zh_CN" or "en_US".
// Throws KvStoreError when the store cannot be read or written.
std::string loadLanguage(KvStore& store);

// `loadLanguage` for whoever must go on without it (a page, the tray): a store that cannot be
// read is logged and gives "zh_CN".
std::string loadLanguageOrDefault(KvStore& store);

// Stores the code table's result for `code` and returns it. Throws KvStoreError on failure.
std::string saveLanguage(KvStore& store, std::string_view code);

}  // namespace kt::context
