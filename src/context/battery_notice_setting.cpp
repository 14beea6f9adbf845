/*
 * Keeps the choice as the text "true" or "false", matched exactly when read back.
 */
#include "context/battery_notice_setting.h"

namespace kt::context {

bool loadBatteryNotices(KvStore& store) { return store.get(kBatteryNoticesKey) != "false"; }

void saveBatteryNotices(KvStore& store, bool on) { store.set(kBatteryNoticesKey, on ? "true" : "false"); }

}  // namespace kt::context
