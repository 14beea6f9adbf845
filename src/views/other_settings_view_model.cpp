#include "views/other_settings_view_model.h"

namespace kt::views {

OtherSettingsViewModel::OtherSettingsViewModel(DevicePage& page) : ViewModel(page.io(), "settings"), page_(page) {}

OtherSettingsViewModel::~OtherSettingsViewModel() { *alive_ = false; }

std::set<std::string> OtherSettingsViewModel::fields() const { return {"resetting"}; }

Json OtherSettingsViewModel::toJson(const std::set<std::string>& names) const {
  Json out = Json::object();
  if (names.count("resetting")) out["resetting"] = resetting_;
  return out;
}

void OtherSettingsViewModel::setResetting(bool resetting) {
  resetting_ = resetting;
  changed("resetting");
}

boost::asio::awaitable<void> OtherSettingsViewModel::restoreFactorySettings() {
  auto mouse = page_.ctx().connectedMouse();
  if (!mouse) throw NoDeviceError("no mouse is connected");
  // A second reset would interleave its writes with the first one's.
  if (resetting_) throw BusyError("a factory reset is already running");
  co_await runReset(this, alive_, page_.ctxPtr(), std::move(mouse));
}

// The page may close while the mouse is being written: the context and the device stay alive
// for the reset, the view model is touched only while it exists.
boost::asio::awaitable<void> OtherSettingsViewModel::runReset(OtherSettingsViewModel* self, std::shared_ptr<bool> alive,
                                                              std::shared_ptr<context::DeviceContext> ctx,
                                                              std::shared_ptr<device::MouseDevice> mouse) {
  self->setResetting(true);
  try {
    co_await ctx->restoreFactorySettings(mouse);
  } catch (...) {
    if (*alive) self->setResetting(false);
    throw;
  }
  if (!*alive) co_return;
  self->setResetting(false);
  const auto& t = self->page_.translator();
  Notice notice;
  notice.status = "success";
  notice.title = t.t("restoreFactorySetting");
  notice.description = t.t("mouseReset");
  notice.durationMs = 3000;
  notice.position = "top";
  notice.closable = true;
  self->page_.sink().notice(notice);
}

}  // namespace kt::views
