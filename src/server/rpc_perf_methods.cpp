// The performance view's methods: its state and one method per control.
#include "server/rpc_methods.h"
#include "server/rpc_page.h"
#include "views/settings/performance_view_model.h"

namespace kt::server {

namespace {

using views::PerformanceViewModel;
using Awaitable = boost::asio::awaitable<nlohmann::json>;

PerformanceViewModel& perf(Session& session) { return devicePage(session).view<PerformanceViewModel>(); }

Awaitable releaseSleep(Session& session, nlohmann::json params) {
  perf(session).releaseSleep(static_cast<int>(intParam(params, "minutes", 0, 100)));
  co_return nullptr;
}

Awaitable setNeverSleep(Session& session, nlohmann::json params) {
  perf(session).setNeverSleep(boolParam(params, "on"));
  co_return nullptr;
}

Awaitable setScrollDirection(Session& session, nlohmann::json params) {
  perf(session).setScrollDirection(static_cast<int>(intParam(params, "value", 0, 1)));
  co_return nullptr;
}

Awaitable setWakeUp(Session& session, nlohmann::json params) {
  perf(session).setWakeUp(static_cast<int>(intParam(params, "value", 0, 1)));
  co_return nullptr;
}

Awaitable setReportRate(Session& session, nlohmann::json params) {
  perf(session).setReportRate(static_cast<int>(intParam(params, "value", 0, 3)));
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
