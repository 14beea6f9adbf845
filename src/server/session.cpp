#include "server/session.h"

#include "base/console.h"

namespace kt::server {

namespace {
std::uint64_t nextSessionId = 1;

nlohmann::json describeDevice(const device::HidDevicePtr& device) {
  return {{"vendorId", device->vendorId()}, {"productId", device->productId()}, {"productName", device->productName()}};
}
}  // namespace

std::string toWire(const nlohmann::json& message) {
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Session::Session(ServerContext& server, Sender send) : server_(server), send_(std::move(send)), id_(nextSessionId++) {
  watchDevices();
}

Session::~Session() { detach(); }

void Session::detach() {
  if (detached_) return;
  detached_ = true;
  for (int id : hidCallbacks_) server_.link.registry.service().removeEventCallback(id);
  hidCallbacks_.clear();
  send_ = nullptr;
}

// Pages keep their device lists current from these events.
void Session::watchDevices() {
  auto& service = server_.link.registry.service();
  hidCallbacks_.push_back(service.onConnect([this](device::HidDevicePtr device) { sendEvent("hid.connect", describeDevice(device)); }));
  hidCallbacks_.push_back(service.onDisconnect([this](device::HidDevicePtr device) { sendEvent("hid.disconnect", describeDevice(device)); }));
}

void Session::sendEvent(std::string_view name, const nlohmann::json& data) {
  nlohmann::json message = {{"event", name}, {"data", data}};
  sendText(toWire(message));
}

void Session::sendText(std::string text) {
  if (send_) send_(std::move(text));
}

}  // namespace kt::server
