/*
 * Presents simulated mice as HID devices: plugging one in lists it under a fresh key, enumerate()
 * reports the keys, and open() turns a key into a connection. The connection gives the mouse its
 * input callback as emitter and passes output reports the other way. Changes to the list are
 * announced through the io_context. The list has no lock, so calls that touch it must not overlap.
 */
#include "sim/sim_backend.h"

#include <algorithm>
#include <boost/asio/post.hpp>

namespace kt::sim {

namespace {
class SimConnection : public device::HidConnection {
 public:
  SimConnection(std::shared_ptr<SimMouse> mouse, device::HidInputCallback onInput) : mouse_(std::move(mouse)) {
    mouse_->setEmitter(std::move(onInput));
  }
  ~SimConnection() override { mouse_->setEmitter({}); }

  void write(std::uint8_t reportId, std::span<const std::uint8_t> data) override {
    // Tested first, so a mouse both unplugged and set to fail reports Gone.
    if (!mouse_->isOpen()) throw device::HidError("the simulated mouse was unplugged", device::HidFailure::Gone);
    if (mouse_->writeFailure) throw device::HidError(*mouse_->writeFailure);
    mouse_->receiveOutputReport(reportId, data);
  }
  void sendFeatureReport(std::uint8_t, std::span<const std::uint8_t>) override {
    throw device::HidError("the simulated mouse has no feature reports");
  }
  Bytes getFeatureReport(std::uint8_t) override {
    throw device::HidError("the simulated mouse has no feature reports");
  }

 private:
  std::shared_ptr<SimMouse> mouse_;
};
}  // namespace

void SimBackend::plug(std::shared_ptr<SimMouse> mouse) {
  // Keys are not reused: a mouse plugged in, pulled out and plugged in again goes from sim:1 to
  // sim:2, and the old key no longer opens.
  plugged_.push_back({"sim:" + std::to_string(nextConnection_++), std::move(mouse)});
  announce();
}

void SimBackend::unplug(const std::shared_ptr<SimMouse>& mouse) {
  auto it = std::find_if(plugged_.begin(), plugged_.end(), [&](auto& p) { return p.mouse == mouse; });
  if (it == plugged_.end()) return;
  // The connection may outlive the unplugging, so its callback is dropped here already.
  mouse->setEmitter({});
  std::string key = it->key;
  plugged_.erase(it);
  announce({std::move(key)});
}

bool SimBackend::isPlugged(const std::shared_ptr<SimMouse>& mouse) const {
  return std::any_of(plugged_.begin(), plugged_.end(), [&](auto& p) { return p.mouse == mouse; });
}

void SimBackend::announce(std::vector<std::string> removed) {
  // The task carries its own copy of the callback; before watch() sets one, a change is dropped.
  if (changed_) asio::post(io_, [changed = changed_, removed = std::move(removed)] { changed(removed); });
}

std::vector<device::HidDeviceInfo> SimBackend::enumerate() {
  std::vector<device::HidDeviceInfo> out;
  for (auto& p : plugged_) {
    auto info = p.mouse->identity();
    info.key = p.key;
    out.push_back(std::move(info));
  }
  return out;
}

std::unique_ptr<device::HidConnection> SimBackend::open(const std::string& key, device::HidInputCallback onInput) {
  auto it = std::find_if(plugged_.begin(), plugged_.end(), [&](auto& p) { return p.key == key; });
  if (it == plugged_.end())
    throw device::HidError("the simulated mouse " + key + " is not plugged in", device::HidFailure::Gone, key);
  if (it->mouse->accessDenied)
    throw device::HidError("cannot open " + key + ": Permission denied", device::HidFailure::AccessDenied, key);
  return std::make_unique<SimConnection>(it->mouse, std::move(onInput));
}

}  // namespace kt::sim
