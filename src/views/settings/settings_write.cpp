#include "views/settings/settings_write.h"

namespace kt::views {

void applyMouseConfig(DevicePage& page, const device::MouseConfig& config) {
  auto& ctx = page.ctx();
  if (!ctx.connectedMouse()) {
    page.sink().console("connectedMouse is null, updateMouseConfigData skipped.");
    return;
  }
  ctx.writeSettings(config);
}

}  // namespace kt::views
