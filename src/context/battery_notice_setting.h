// Whether the program tells the desktop when the mouse's battery runs low, kept in the
// key-value store under "batteryNotices" beside the language; on until the user turns it off.
#pragma once

#include "context/kv_store.h"

namespace kt::context {

inline constexpr const char* kBatteryNoticesKey = "batteryNotices";

// Anything but a stored "false" counts as on. Throws KvStoreError when the store cannot be read.
bool loadBatteryNotices(KvStore& store);
// Throws KvStoreError when the store cannot be written.
void saveBatteryNotices(KvStore& store, bool on);

}  // namespace kt::context
