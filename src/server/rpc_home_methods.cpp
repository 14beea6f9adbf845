#include "server/rpc_methods.h"
#include "server/rpc_page.h"

namespace kt::server {

namespace {

// The home screen subscribes: the first call opens its state (the list loads, hot-plug is
// followed) and every call answers with all of it.
boost::asio::awaitable<nlohmann::json> homeState(Session& session, nlohmann::json params) {
  noParams(params);
  co_return nlohmann::json(session.openHome().snapshot());
}

// A click on the add-device button is the user's action that lets the chooser open. The
// answer comes at once; the chooser, the busy flag and the list follow as events.
boost::asio::awaitable<nlohmann::json> addDevice(Session& session, nlohmann::json params) {
  noParams(params);
  auto* home = session.home();
  if (!home)
    throw RpcError(RpcErrorCode::InvalidRequest,
                   "the home screen is not open in this session (call \"home.state\" first)");
  if (!home->addDevice())
    throw RpcError(RpcErrorCode::InvalidRequest, "a device request is already waiting for the user");
  co_return nlohmann::json();
}

}  // namespace

void addHomeMethods(RpcRouter& router) {
  router.add("home.state", homeState);
  router.add("home.addDevice", addDevice);
  router.addEvent("home.changed");
}

}  // namespace kt::server
