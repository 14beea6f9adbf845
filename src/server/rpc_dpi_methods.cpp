// The DPI view's methods: its state, choosing a stage, committing a value, the defaults.
#include "server/rpc_methods.h"
#include "server/rpc_page.h"
#include "views/settings/dpi_view_model.h"

namespace kt::server {

namespace {

using views::DpiViewModel;
using Awaitable = boost::asio::awaitable<nlohmann::json>;

DpiViewModel& dpi(Session& session) { return devicePage(session).view<DpiViewModel>(); }

Awaitable selectStage(Session& session, nlohmann::json params) {
  auto position = static_cast<int>(intParam(params, "position", 0, 5));
  auto& view = dpi(session);
  // Only the stages shown can be chosen.
  if (position >= view.count() || static_cast<std::size_t>(position) >= view.stages().size())
    badParams("there is no stage " + std::to_string(position));
  view.selectStage(position);
  co_return nullptr;
}

// A number, or null for a field that was empty or unreadable.
Awaitable commit(Session& session, nlohmann::json params) {
  const auto& value = requiredParam(params, "value");
  if (!value.is_null() && !value.is_number()) badParams("\"value\" must be a number or null");
  std::optional<double> number;
  if (value.is_number()) number = value.get<double>();
  dpi(session).commit(number);
  co_return nullptr;
}

Awaitable restoreDefault(Session& session, nlohmann::json params) {
  noParams(params);
  dpi(session).restoreDefault();
  co_return nullptr;
}

}  // namespace

void addDpiMethods(RpcRouter& router) {
  router.add("dpi.state", viewState<DpiViewModel>);
  router.add("dpi.selectStage", selectStage);
  router.add("dpi.commit", commit);
  router.add("dpi.restoreDefault", restoreDefault);
  router.addEvent("dpi.changed");
}

}  // namespace kt::server
