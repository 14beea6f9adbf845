#include "server/rpc_methods.h"
#include "server/rpc_page.h"
#include "views/settings/history_view_model.h"
#include "views/settings/other_settings_view_model.h"

namespace kt::server {

namespace {

// {number}: 1 the newest. Answers once the whole entry has reached the mouse and the notice
// is out; one that cannot run or fails answers with an error and shows no notice.
boost::asio::awaitable<nlohmann::json> restore(Session& session, nlohmann::json params) {
  if (!params.is_object() || params.size() != 1) badParams("takes {\"number\": N} only");
  const auto number = static_cast<int>(intParam(params, "number", 1, static_cast<std::int64_t>(context::kHistoryLimit)));
  auto& view = devicePage(session).view<views::HistoryViewModel>();
  try {
    co_await view.restore(number);
  } catch (const views::NoDeviceError& e) {
    throw RpcError(RpcErrorCode::NotConnected, e.what());
  } catch (const views::BusyError& e) {
    throw RpcError(RpcErrorCode::InvalidRequest, e.what());
  } catch (const std::out_of_range& e) {
    badParams(e.what());
  }
  co_return nlohmann::json();
}

}  // namespace

void addHistoryMethods(RpcRouter& router) {
  router.add("history.state", viewState<views::HistoryViewModel>);
  router.add("history.restore", restore);
  router.addEvent("history.changed");
}

}  // namespace kt::server
