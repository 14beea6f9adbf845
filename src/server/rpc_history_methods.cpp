#include "server/rpc_methods.h"
#include "server/rpc_page.h"
#include "views/settings/history_view_model.h"
#include "views/settings/other_settings_view_model.h"
#include "views/settings/profile_overwrite_view_model.h"
#include "views/settings/share_view_model.h"

namespace kt::server {

namespace {

// {number}: 1 the newest. Answers once the whole entry has reached the mouse and the notice
// is out; one that cannot run or fails answers with an error and shows no notice.
boost::asio::awaitable<nlohmann::json> restore(Session& session, nlohmann::json params) {
  if (!params.is_object() || params.size() != 1) badParams("takes {\"number\": N} only");
  const auto number =
      static_cast<int>(intParam(params, "number", 1, static_cast<std::int64_t>(context::kHistoryLimit)));
  auto& view = devicePage(session).view<views::HistoryViewModel>();
  try {
    co_await view.restore(number);
  } catch (const views::NoDeviceError& e) {
    throw RpcError(RpcErrorCode::NotConnected, e.what());
  } catch (const views::BusyError& e) {
    throw RpcError(RpcErrorCode::InvalidRequest, e.what());
  } catch (const std::out_of_range& e) { badParams(e.what()); }
  co_return nlohmann::json();
}

// The connection's word about a replaced profile: apply the stored version instead (answers
// once the mouse has it), or keep the mouse's.
boost::asio::awaitable<nlohmann::json> applyStored(Session& session, nlohmann::json params) {
  noParams(params);
  auto& view = devicePage(session).view<views::ProfileOverwriteViewModel>();
  try {
    co_await view.applyStored();
  } catch (const views::NoDeviceError& e) {
    throw RpcError(RpcErrorCode::NotConnected, e.what());
  } catch (const views::BusyError& e) {
    throw RpcError(RpcErrorCode::InvalidRequest, e.what());
  } catch (const std::logic_error& e) { throw RpcError(RpcErrorCode::InvalidRequest, e.what()); }
  co_return nlohmann::json();
}

boost::asio::awaitable<nlohmann::json> dismiss(Session& session, nlohmann::json params) {
  noParams(params);
  devicePage(session).view<views::ProfileOverwriteViewModel>().dismiss();
  co_return nlohmann::json();
}

// The share offer's answers and the Others tab's stop; none takes params.
template <void (views::ShareViewModel::*Action)()>
boost::asio::awaitable<nlohmann::json> shareAction(Session& session, nlohmann::json params) {
  noParams(params);
  try {
    (devicePage(session).view<views::ShareViewModel>().*Action)();
  } catch (const std::logic_error& e) { throw RpcError(RpcErrorCode::InvalidRequest, e.what()); }
  co_return nlohmann::json();
}

}  // namespace

void addShareMethods(RpcRouter& router) {
  router.add("share.state", viewState<views::ShareViewModel>);
  router.add("share.accept", shareAction<&views::ShareViewModel::accept>);
  router.add("share.decline", shareAction<&views::ShareViewModel::decline>);
  router.add("share.stop", shareAction<&views::ShareViewModel::stop>);
  router.addEvent("share.changed");
}

void addOverwriteMethods(RpcRouter& router) {
  router.add("overwrite.state", viewState<views::ProfileOverwriteViewModel>);
  router.add("overwrite.applyStored", applyStored);
  router.add("overwrite.dismiss", dismiss);
  router.addEvent("overwrite.changed");
}

void addHistoryMethods(RpcRouter& router) {
  router.add("history.state", viewState<views::HistoryViewModel>);
  router.add("history.restore", restore);
  router.addEvent("history.changed");
}

}  // namespace kt::server
