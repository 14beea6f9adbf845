// The one road every settings change of the DPI and performance views takes: the device
// context's current record, then the profile in use, then the mouse, without waiting for the
// mouse's answer (the device's queue keeps the order of writes).
#pragma once

#include "views/device_page.h"

namespace kt::views {

// Makes `config` the current record, stores it into the profile at `profileIndex` and queues
// it for the mouse. Without a connected mouse nothing is applied.
void applyMouseConfig(DevicePage& page, const device::MouseConfig& config);

}  // namespace kt::views
