/*
 * Keeps one list of connected devices merged from the backends, a list of grants, and the
 * callbacks told about changes. Every listing goes through refresh, which compares fresh
 * enumerations with the previous list, reuses known objects and fires events for granted devices.
 * A device must be in that list to be opened, and open before reports can be sent; its input then
 * arrives through deliver. Grants are matched by value, so they outlast the device objects and can
 * be stored between runs.
 */
#include "hid/hid_service.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

#include "base/console.h"

namespace kt::device {

// Ids only grow, and the map iterates in id order, which is what makes delivery follow the order
// of subscription.
int HidDevice::subscribeInput(std::function<void(const Bytes&)> subscriber) {
  int id = nextSubscriberId_++;
  subscribers_.emplace(id, std::move(subscriber));
  return id;
}

void HidDevice::unsubscribeInput(int id) { subscribers_.erase(id); }

void HidDevice::setInputHandler(std::function<void(const Bytes&)> handler) { handler_ = std::move(handler); }

void HidDevice::deliver(const Bytes& report) {
  // Copies guard against a subscriber that changes the lists while it runs.
  auto subscribers = subscribers_;
  for (auto& [id, subscriber] : subscribers) subscriber(report);
  // The handler is read after the subscribers have run, so one that a subscriber has just
  // installed already gets this report.
  if (auto handler = handler_) handler(report);
}

// Grants are loaded before any backend is added. With null persistence they last only as long as
// this service.
HidService::HidService(asio::io_context& io, GrantPersistence* grants) : io_(io), persistence_(grants) { loadGrants(); }

HidService::~HidService() = default;

void HidService::addBackend(std::unique_ptr<HidBackend> backend) {
  auto* raw = backend.get();
  // Taken before the push_back, so the size equals the new backend's index: the first backend gets
  // "0/".
  const std::string prefix = std::to_string(backends_.size()) + "/";
  backends_.push_back(std::move(backend));
  std::weak_ptr<bool> alive = alive_;
  raw->watch([this, alive, prefix](const std::vector<std::string>& removed) {
    // The backend may call back after the service has gone; the expired weak pointer stops it
    // before any member is touched.
    if (!alive.lock()) return;
    // Counted before the refresh, so that a device unplugged and replugged between two listings
    // gets a different key and is seen as a new connection.
    for (const auto& key : removed) ++removals_[prefix + key];
    refreshAfterChange();
    auto callbacks = nodesChangedCallbacks_;
    for (auto& [id, cb] : callbacks) cb();
  });
  // Devices present at the start raise no connect events. A failing enumeration throws to the
  // caller, with the backend already added.
  refresh(false);
}

HidService::Grant HidService::grantOf(const HidDevice& device) {
  const auto& serial = device.serialNumber();
  // Without a serial number the product name stands in, so identical models lacking serials share
  // one grant.
  return {device.vendorId(), device.productId(), serial.empty() ? device.productName() : serial};
}

bool HidService::isGranted(const HidDevice& device) const {
  return std::find(grants_.begin(), grants_.end(), grantOf(device)) != grants_.end();
}

void HidService::grantWhere(const std::function<bool(const HidDevice&)>& pick) {
  refreshAfterChange();
  bool changed = false;
  for (auto& [key, device] : devices_) {
    // The check also sees grants added earlier in this loop, so two devices with equal grant
    // values add only one.
    if (!pick(*device) || isGranted(*device)) continue;
    grants_.push_back(grantOf(*device));
    changed = true;
  }
  if (changed) saveGrants();
}

void HidService::loadGrants() {
  if (!persistence_) return;
  auto text = persistence_->loadGrants();
  if (!text) return;
  // With exceptions turned off, bad JSON yields a discarded value, which is not an array and ends
  // in the warning below.
  auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_array()) {
    logWarn("stored HID grants are unreadable; no device is granted until chosen again");
    return;
  }
  for (const auto& item : json) {
    if (!item.is_object()) continue;
    grants_.push_back(
        {item.value("vendorId", -1), item.value("productId", -1), item.value("serialOrName", std::string{})});
  }
}

void HidService::saveGrants() {
  if (!persistence_) return;
  auto json = nlohmann::json::array();
  for (const auto& g : grants_)
    json.push_back({{"vendorId", g.vendorId}, {"productId", g.productId}, {"serialOrName", g.serialOrName}});
  persistence_->saveGrants(json.dump());
}

// Builds the new list first, then swaps it in, then fires disconnects before connects. Devices are
// told apart by object identity, so reusing an object means "still plugged in".
void HidService::refresh(bool fireEvents) {
  std::vector<std::pair<std::string, HidDevicePtr>> next;
  std::string failure;
  for (std::size_t b = 0; b < backends_.size(); ++b) {
    std::vector<HidDeviceInfo> infos;
    try {
      infos = backends_[b]->enumerate();
    } catch (const HidError& e) {
      // With several failing backends only the last message survives to be thrown at the end.
      failure = e.what();
      // Keep what this backend had: a failed listing is not an unplug.
      for (auto& entry : devices_)
        if (entry.second->backend_ == backends_[b].get()) next.push_back(entry);
      continue;
    }
    for (auto& info : infos) {
      std::string key = std::to_string(b) + "/" + info.key;
      // After one removal "0/abc" becomes "0/abc#1". The old object sits under "0/abc", so it is
      // not found and a new one is made.
      if (auto removals = removals_.find(key); removals != removals_.end())
        key += "#" + std::to_string(removals->second);
      auto known = std::find_if(devices_.begin(), devices_.end(), [&](auto& e) { return e.first == key; });
      if (known != devices_.end()) {
        // Reusing the object keeps its open connection, address and subscribers across listings.
        next.push_back(*known);
        continue;
      }
      auto device = std::make_shared<HidDevice>();
      device->backend_ = backends_[b].get();
      device->info_ = std::move(info);
      next.emplace_back(key, device);
    }
  }
  auto previous = std::move(devices_);
  devices_ = next;

  auto contains = [](const auto& list, const HidDevicePtr& d) {
    return std::any_of(list.begin(), list.end(), [&](auto& e) { return e.second == d; });
  };
  // The events go through this listing's own copy: a callback may list the devices again,
  // which replaces `devices_` while these loops run.
  for (auto& [key, device] : previous) {
    if (contains(next, device)) continue;
    // Marked and closed before the callbacks run, so they see a device that can no longer be
    // opened or written to. This happens for devices without a grant too.
    device->connected_ = false;
    device->connection_.reset();
    if (fireEvents && isGranted(*device)) {
      auto callbacks = disconnectCallbacks_;
      for (auto& [id, cb] : callbacks) cb(device);
    }
  }
  for (auto& [key, device] : next) {
    if (contains(previous, device)) continue;
    if (fireEvents && isGranted(*device)) {
      auto callbacks = connectCallbacks_;
      for (auto& [id, cb] : callbacks) cb(device);
    }
  }
  // Reported after the other backends' changes have been handled.
  if (!failure.empty()) throw HidError(failure);
}

void HidService::refreshAfterChange() {
  try {
    // The listing is already updated when this throws, so callers carry on with the devices that
    // could be listed.
    refresh(true);
  } catch (const HidError& e) { logWarn(std::string("HID listing after a device change failed: ") + e.what()); }
}

asio::awaitable<std::vector<HidDevicePtr>> HidService::getDevices() {
  refresh(true);
  std::vector<HidDevicePtr> out;
  for (auto& [key, device] : devices_)
    if (isGranted(*device)) out.push_back(device);
  co_return out;
}

asio::awaitable<std::vector<HidDevicePtr>> HidService::requestDevice(std::vector<HidFilter> filters,
                                                                     HidChooser chooser) {
  if (!userActionUnderWay()) throw HidError("a device can only be requested while the user is acting");
  if (!chooser) throw HidError("no device chooser is available");
  refresh(true);
  std::vector<HidDevicePtr> candidates;
  for (auto& [key, device] : devices_) {
    bool matches = filters.empty();
    // Page and usage must match within the same collection. A device without collections is
    // offered only when there are no filters.
    if (!matches && device->collections()) {
      for (const auto& c : *device->collections())
        for (const auto& f : filters)
          if (c.usagePage == f.usagePage && c.usage == f.usage) matches = true;
    }
    if (matches) candidates.push_back(device);
  }
  // The loop may handle device changes while the user decides; candidates is a separate list and
  // keeps its objects alive meanwhile.
  auto chosen = co_await chooser(candidates);
  bool changed = false;
  for (auto& device : chosen) {
    // A device that was not offered gets no grant.
    if (std::find(candidates.begin(), candidates.end(), device) == candidates.end()) continue;
    if (!isGranted(*device)) {
      grants_.push_back(grantOf(*device));
      changed = true;
    }
  }
  if (changed) saveGrants();
  co_return chosen;
}

asio::awaitable<void> HidService::open(HidDevicePtr device) {
  if (!device->connected_) throw HidError("the device is no longer connected", HidFailure::Gone);
  if (device->connection_) co_return;
  auto key = std::find_if(devices_.begin(), devices_.end(), [&](auto& e) { return e.second == device; });
  if (key == devices_.end()) throw HidError("the device is not known to the HID service");
  // The device owns its connection, so a strong pointer in the callback could form a cycle that
  // keeps both alive.
  std::weak_ptr<HidDevice> weak = device;
  try {
    device->connection_ = device->backend_->open(device->info_.key, [weak](Bytes report) {
      if (auto d = weak.lock()) d->deliver(report);
    });
  } catch (const HidError& e) {
    // Remembered for openFailure() and still thrown to the caller. The two checks above throw
    // without recording anything.
    device->openFailure_ = e;
    throw;
  }
  device->openFailure_.reset();
  co_return;
}

namespace {
// The connection is passed separately because it is private to HidDevice and this free function is
// no friend. Callers check for a null device before reading it.
HidConnection& connectionOf(const HidDevicePtr& device, HidConnection* connection) {
  if (!device || !device->connected()) throw HidError("the device is no longer connected", HidFailure::Gone);
  if (!connection) throw HidError("the device is not open", HidFailure::Gone);
  return *connection;
}
}  // namespace

asio::awaitable<void> HidService::sendReport(HidDevicePtr device, std::uint8_t reportId, Bytes data) {
  connectionOf(device, device ? device->connection_.get() : nullptr).write(reportId, data);
  co_return;
}

asio::awaitable<void> HidService::sendFeatureReport(HidDevicePtr device, std::uint8_t reportId, Bytes data) {
  connectionOf(device, device ? device->connection_.get() : nullptr).sendFeatureReport(reportId, data);
  co_return;
}

asio::awaitable<Bytes> HidService::receiveFeatureReport(HidDevicePtr device, std::uint8_t reportId) {
  co_return connectionOf(device, device ? device->connection_.get() : nullptr).getFeatureReport(reportId);
}

int HidService::onConnect(std::function<void(HidDevicePtr)> callback) {
  int id = nextCallbackId_++;
  connectCallbacks_.emplace(id, std::move(callback));
  return id;
}

int HidService::onDisconnect(std::function<void(HidDevicePtr)> callback) {
  int id = nextCallbackId_++;
  disconnectCallbacks_.emplace(id, std::move(callback));
  return id;
}

int HidService::onNodesChanged(std::function<void()> callback) {
  int id = nextCallbackId_++;
  nodesChangedCallbacks_.emplace(id, std::move(callback));
  return id;
}

// The three kinds of callback draw ids from one counter, so an id sits in at most one map and the
// other erases do nothing.
void HidService::removeEventCallback(int id) {
  connectCallbacks_.erase(id);
  disconnectCallbacks_.erase(id);
  nodesChangedCallbacks_.erase(id);
}

// A counter rather than a flag lets guards overlap: with two alive, ending one leaves 1 and
// requests stay allowed.
HidService::UserAction::UserAction(HidService& service) : service_(service) { ++service_.userActions_; }
HidService::UserAction::~UserAction() { --service_.userActions_; }

}  // namespace kt::device
