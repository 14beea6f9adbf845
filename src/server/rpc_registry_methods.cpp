#include "server/rpc_methods.h"

namespace kt::server {

namespace {

nlohmann::json describeEntries(const std::vector<device::HidDeviceEntry>& entries) {
  auto list = nlohmann::json::array();
  for (const auto& entry : entries) { list.push_back(nlohmann::json(device::toJson(entry))); }
  return list;
}

// Not forced: no user action is under way in a plain listing, so only devices granted
// earlier are listed and nobody is asked.
boost::asio::awaitable<nlohmann::json> listDevices(Session& session, nlohmann::json) {
  auto entries = co_await session.server().link.registry.devices();
  co_return describeEntries(entries);
}

}  // namespace

void addRegistryMethods(RpcRouter& router) { router.add("registry.devices", listDevices); }

}  // namespace kt::server
