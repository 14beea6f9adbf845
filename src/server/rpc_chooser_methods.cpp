#include "server/rpc_methods.h"
#include "server/rpc_page.h"

namespace kt::server {

namespace {

boost::asio::awaitable<nlohmann::json> choose(Session& session, nlohmann::json params) {
  auto requestId = static_cast<int>(intParam(params, "requestId", 1));
  auto keys = stringListParam(params, "keys");
  session.chooser().choose(requestId, keys);
  co_return nlohmann::json();
}

// Cancel, Escape or closing the chooser: the request is refused.
boost::asio::awaitable<nlohmann::json> cancel(Session& session, nlohmann::json params) {
  auto requestId = static_cast<int>(intParam(params, "requestId", 1));
  session.chooser().cancel(requestId);
  co_return nlohmann::json();
}

}  // namespace

void addChooserMethods(RpcRouter& router) {
  router.add("chooser.choose", choose);
  router.add("chooser.cancel", cancel);
  // {requestId, devices: [{key, productName, vendorId, productId}]}
  router.addEvent("chooser.open");
}

}  // namespace kt::server
