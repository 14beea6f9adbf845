/*
 * Serves the device context to the page: its whole state, the current tab, and the battery and
 * wired summary. Handlers check their params first, then reach the context through
 * devicePage(session). Only setCurrentTab changes the context; the other two read it.
 */
#include "server/rpc_methods.h"
#include "server/rpc_page.h"
#include "views/frame/frame_view_model.h"

namespace kt::server {

namespace {

boost::asio::awaitable<nlohmann::json> ctxState(Session& session, nlohmann::json params) {
  noParams(params);
  co_return nlohmann::json(devicePage(session).ctx().toJson());
}

boost::asio::awaitable<nlohmann::json> setCurrentTab(Session& session, nlohmann::json params) {
  auto tab = stringParam(params, "tab");
  // Tested before the text is moved into the context, so an unknown tab leaves the current one as
  // it was.
  if (!views::isDeviceTab(tab)) badParams("\"tab\" must be one of mousekey, mousedpi, mouseconfig, mousesetting");
  devicePage(session).ctx().setCurrentTab(std::move(tab));
  co_return nlohmann::json();
}

// For code outside the views; it writes what it read to the console.
boost::asio::awaitable<nlohmann::json> getBatteryAndWired(Session& session, nlohmann::json params) {
  noParams(params);
  auto& page = devicePage(session);
  const auto& ctx = page.ctx();
  const auto& s = ctx.state();
  // An ordered object keeps the console line's fields in the order written here.
  nlohmann::ordered_json inputs = {
      {"deviceStatus", s.deviceStatus}, {"connectedMouse", ctx.connectedMouse() != nullptr},
      {"battery", s.battery},           {"connectMode", s.connectMode},
      {"chargeFlag", s.chargeFlag},     {"mouseStatus", s.mouseStatus}};
  page.sink().console("getBatteryAndWired " + inputs.dump());
  co_return nlohmann::json(views::batteryAndWired(ctx));
}

}  // namespace

void addCtxMethods(RpcRouter& router) {
  router.add("ctx.state", ctxState);
  router.add("ctx.setCurrentTab", setCurrentTab);
  router.add("ctx.getBatteryAndWired", getBatteryAndWired);
  router.addEvent("ctx.changed");
}

}  // namespace kt::server
