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
  // Held values the mouse cannot take went out as the model's defaults: the user learns it.
  if (const auto& repaired = ctx.lastRepairs(); !repaired.empty()) {
    std::string fields;
    for (const auto& name : repaired) fields += (fields.empty() ? "" : ", ") + name;
    Notice n;
    n.status = "warning";
    n.title = page.translator().t("settingsRepaired", {{"fields", fields}});
    n.durationMs = 0;
    n.closable = true;
    page.sink().notice(n);
  }
}

}  // namespace kt::views
