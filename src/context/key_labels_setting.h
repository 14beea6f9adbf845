// Which layout names the keys ("Key labels" on the Others tab), kept in the key-value store
// under "keyLabels" beside the other settings: a layout name, or automatic (the desktop's
// layout, else the page's, else US) when nothing or "auto" is stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "context/kv_store.h"

namespace kt::context {

inline constexpr const char* kKeyLabelsKey = "keyLabels";
inline constexpr const char* kAutomaticKeyLabels = "auto";

// The chosen layout, or nothing for automatic (also for a stored value that is no layout the
// program offers). Throws KvStoreError when the store cannot be read.
std::optional<std::string> loadKeyLabels(KvStore& store);
// `choice` is "auto" or an offered layout; anything else is refused (std::invalid_argument)
// and changes nothing. Throws KvStoreError when the store cannot be written.
void saveKeyLabels(KvStore& store, std::string_view choice);

}  // namespace kt::context
