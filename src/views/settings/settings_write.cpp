#include "views/settings/settings_write.h"

namespace kt::views {

void applyMouseConfig(DevicePage& page, const device::MouseConfig& config) {
  auto& ctx = page.ctx();
  if (!ctx.connectedMouse()) {
    page.sink().console("connectedMouse is null, updateMouseConfigData skipped.");
    return;
  }
  ctx.writeSettings(config);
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
