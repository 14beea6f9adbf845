#include "views/settings/settings_write.h"

#include "views/write_notice.h"

namespace kt::views {

void applyMouseConfig(DevicePage& page, const device::MouseConfig& config, const char* whatKey) {
  auto& ctx = page.ctx();
  if (!ctx.connectedMouse()) {
    page.sink().console("connectedMouse is null, updateMouseConfigData skipped.");
    return;
  }
  noticeIfNotApplied(page, ctx.writeSettings(config), page.translator().t(whatKey));
}

}  // namespace kt::views
