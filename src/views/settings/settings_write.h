// Settings changes of the DPI and performance views: without a connected mouse they change
// only the view; otherwise they take the context's one road of writes (writeSettings).
#pragma once

#include "views/device_page.h"

namespace kt::views {

// Makes `config` the current record, stores it into the active profile and queues it for the
// mouse. Without a connected mouse nothing is applied. Throws device::WriteRefused for values
// the mouse cannot take, with nothing changed. When the mouse does not take it, the page is
// told that `whatKey` (the translation key naming the change) did not reach it.
void applyMouseConfig(DevicePage& page, const device::MouseConfig& config, const char* whatKey);

}  // namespace kt::views
