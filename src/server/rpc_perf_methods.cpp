// The performance view's methods: its state and one method per control.
#include "server/rpc_methods.h"
#include "server/rpc_page.h"
#include "views/settings/performance_view_model.h"

namespace kt::server {

namespace {

using views::PerformanceViewModel;
using Awaitable = boost::asio::awaitable<nlohmann::json>;

// Looked up on every call and not kept, since opening another page destroys this one; without an
// open page it throws NoDevicePage.
PerformanceViewModel& perf(Session& session) { return devicePage(session).view<PerformanceViewModel>(); }

// The param `name` as a value the settings' description offers for `field` under the model's
// limits; anything else is refused before the view hears of it.
int offeredParam(Session& session, const nlohmann::json& params, std::string_view name, std::string_view field) {
  const auto value = intParam(params, name);
  const auto& described = *device::settingsField(field);
  const auto limits = devicePage(session).ctx().settingsLimits();
  if (!device::offers(described, limits, value))
    badParams("\"" + std::string(name) + "\" must be " + device::offeredText(described, limits));
  return static_cast<int>(value);
}

Awaitable releaseSleep(Session& session, nlohmann::json params) {
  perf(session).releaseSleep(offeredParam(session, params, "minutes", "sleep_light"));
  co_return nullptr;
}

Awaitable setNeverSleep(Session& session, nlohmann::json params) {
  perf(session).setNeverSleep(boolParam(params, "on"));
  co_return nullptr;
}

Awaitable setScrollDirection(Session& session, nlohmann::json params) {
  perf(session).setScrollDirection(offeredParam(session, params, "value", "scroll_flag"));
  co_return nullptr;
}

Awaitable setWakeUp(Session& session, nlohmann::json params) {
  perf(session).setWakeUp(offeredParam(session, params, "value", "wakeup_flag"));
  co_return nullptr;
}

Awaitable setReportRate(Session& session, nlohmann::json params) {
  perf(session).setReportRate(offeredParam(session, params, "value", "report_rate"));
  co_return nullptr;
}

}  // namespace

void addPerfMethods(RpcRouter& router) {
  router.add("perf.state", viewState<PerformanceViewModel>);
  router.add("perf.releaseSleep", releaseSleep);
  router.add("perf.setNeverSleep", setNeverSleep);
  router.add("perf.setScrollDirection", setScrollDirection);
  router.add("perf.setWakeUp", setWakeUp);
  router.add("perf.setReportRate", setReportRate);
  router.addEvent("perf.changed");
}

}  // namespace kt::server
