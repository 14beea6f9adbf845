#include "server/rpc_methods.h"
#include "server/rpc_page.h"
#include "views/settings/other_settings_view_model.h"

namespace kt::server {

namespace {

// Answers once the whole reset has reached the mouse and the notice is out; a reset that
// cannot run or fails answers with an error and shows no notice.
boost::asio::awaitable<nlohmann::json> restoreFactorySettings(Session& session, nlohmann::json params) {
  noParams(params);
  auto& view = devicePage(session).view<views::OtherSettingsViewModel>();
  try {
    co_await view.restoreFactorySettings();
  } catch (const views::NoDeviceError& e) {
    throw RpcError(RpcErrorCode::NotConnected, e.what());
  } catch (const views::BusyError& e) { throw RpcError(RpcErrorCode::InvalidRequest, e.what()); }
  co_return nlohmann::json();
}

// {on}: stored, then announced; a store that cannot keep it answers with an error.
boost::asio::awaitable<nlohmann::json> setBatteryNotices(Session& session, nlohmann::json params) {
  if (!params.is_object() || params.size() != 1) badParams("takes {\"on\": true|false} only");
  const bool on = boolParam(params, "on");
  devicePage(session).view<views::OtherSettingsViewModel>().setBatteryNotices(on);
  co_return nlohmann::json();
}

// {choice}: "auto" or an offered layout; stored, then every page relabels.
boost::asio::awaitable<nlohmann::json> setKeyLabels(Session& session, nlohmann::json params) {
  if (!params.is_object() || params.size() != 1) badParams("takes {\"choice\": NAME} only");
  const auto choice = stringParam(params, "choice");
  try {
    devicePage(session).view<views::OtherSettingsViewModel>().setKeyLabels(choice);
  } catch (const std::invalid_argument& e) { badParams(e.what()); }
  refreshKeyLayouts(session.server());
  co_return nlohmann::json();
}

}  // namespace

void addSettingsMethods(RpcRouter& router) {
  router.add("settings.state", viewState<views::OtherSettingsViewModel>);
  router.add("settings.restoreFactorySettings", restoreFactorySettings);
  router.add("settings.setBatteryNotices", setBatteryNotices);
  router.add("settings.setKeyLabels", setKeyLabels);
  router.addEvent("settings.changed");
}

}  // namespace kt::server
