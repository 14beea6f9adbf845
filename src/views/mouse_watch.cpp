#include "views/mouse_watch.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/console.h"
#include "protocol/mouse_frames.h"

namespace kt::views {

namespace asio = boost::asio;

namespace {
std::vector<device::HidFilter> mouseFilter() {
  return {device::HidFilter{device::kConfigUsagePage, device::kConfigUsage}};
}
}  // namespace

MouseWatch::MouseWatch(asio::io_context& io, device::DeviceLink& link) : link_(link), tasks_(io) {}

MouseWatch::~MouseWatch() {
  tasks_.close();
  auto& service = link_.registry.service();
  for (int id : platformCallbacks_) service.removeEventCallback(id);
  for (auto& [address, id] : observing_) {
    auto hub = link_.notifications.find(address);
    if (hub != link_.notifications.end()) hub->second->unobserve(id);
  }
}

void MouseWatch::start() {
  if (started_) return;
  started_ = true;
  auto& service = link_.registry.service();
  platformCallbacks_.push_back(service.onConnect([this](device::HidDevicePtr) { refresh(); }));
  platformCallbacks_.push_back(service.onDisconnect([this](device::HidDevicePtr) { refresh(); }));
  // A rule applied while the program runs: a mouse refused before is tried again.
  platformCallbacks_.push_back(service.onNodesChanged([this] { refresh(); }));
  refresh();
}

// Posted: the platform's events call this from inside its own listing, which must not be
// entered again.
void MouseWatch::refresh() {
  boost::asio::post(tasks_.executor(), [this] { tasks_.spawn(runRefresh(), "listing the watched mice"); });
}

const MouseWatch::Mouse* MouseWatch::find(const std::string& address) const {
  auto it = std::find_if(mice_.begin(), mice_.end(), [&](const Mouse& m) { return m.address == address; });
  return it == mice_.end() ? nullptr : &*it;
}

MouseWatch::Mouse* MouseWatch::findMutable(const std::string& address) {
  return const_cast<Mouse*>(std::as_const(*this).find(address));
}

int MouseWatch::onChanged(std::function<void()> callback) {
  const int id = nextCallbackId_++;
  callbacks_.emplace(id, std::move(callback));
  return id;
}

void MouseWatch::removeOnChanged(int id) { callbacks_.erase(id); }

void MouseWatch::announce() {
  auto callbacks = callbacks_;
  for (auto& [id, callback] : callbacks) callback();
}

void MouseWatch::forget(const std::string& address) {
  auto observer = observing_.find(address);
  if (observer == observing_.end()) return;
  auto hub = link_.notifications.find(address);
  if (hub != link_.notifications.end()) hub->second->unobserve(observer->second);
  observing_.erase(observer);
}

asio::awaitable<void> MouseWatch::runRefresh() {
  auto entries = co_await link_.registry.devices(false, mouseFilter());
  std::vector<Mouse> next;
  std::vector<std::string> toWatch;
  bool changed = false;
  for (const auto& entry : entries) {
    if (const Mouse* known = find(entry.address)) {
      next.push_back(*known);
      // A refused one is tried again.
      if (known->accessDenied) toWatch.push_back(entry.address);
      continue;
    }
    Mouse mouse;
    mouse.address = entry.address;
    mouse.productName = entry.productName;
    mouse.connectMode = device::connectModeOf(entry.vendorId, entry.productId, entry.productName);
    next.push_back(std::move(mouse));
    toWatch.push_back(entry.address);
    changed = true;
  }
  for (const auto& mouse : mice_) {
    auto kept = std::find_if(next.begin(), next.end(), [&](const Mouse& m) { return m.address == mouse.address; });
    if (kept != next.end()) continue;
    forget(mouse.address);
    changed = true;
  }
  // The list first: a watcher may run to its end before spawn returns.
  mice_ = std::move(next);
  if (changed) announce();
  for (auto& address : toWatch) tasks_.spawn(watchMouse(std::move(address)), "watching a mouse");
}

// Opens the mouse (the one device object of its connection; a page's channel finds it open)
// and observes its notifications; then reads the battery once unless someone did.
asio::awaitable<void> MouseWatch::watchMouse(std::string address) {
  device::CommandChannel channel(link_, address);
  auto hid = channel.getHID();
  if (!hid || !hid->bound()) co_return;
  co_await hid->open();
  Mouse* mouse = findMutable(address);
  if (!mouse) co_return;
  const auto& device = hid->hidDevice()->_device;
  const auto& failure = device->openFailure();
  const bool denied = !device->opened() && failure && failure->kind == device::HidFailure::AccessDenied;
  if (denied != mouse->accessDenied) {
    mouse->accessDenied = denied;
    mouse->node = denied ? failure->node : std::string();
    announce();
  }
  if (!device->opened() || observing_.count(address)) co_return;

  auto hub = channel.notifications();
  observing_[address] =
      hub->observe([this, address](const std::string& name, const device::NotificationPayload& payload) {
        const auto* report = std::get_if<device::BatteryReport>(&payload);
        Mouse* watched = findMutable(address);
        if (name != "battery" || !report || !watched) return;
        watched->battery = report->battery;
        watched->chargeFlag = report->charge_flag;
        announce();
      });
  if (hub->lastBattery()) {
    mouse->battery = hub->lastBattery()->battery;
    mouse->chargeFlag = hub->lastBattery()->charge_flag;
    announce();
  }
  // Behind whatever is queued already: a page that connects meanwhile reads the battery
  // itself, and its read counts.
  co_await channel.timeout(std::chrono::milliseconds(0));
  if (hub->lastBattery() || hub->deviceObjects() > 0 || !batteryAsked_.insert(address).second) co_return;
  logInfo("reading the battery of " + address + " for the watch");
  auto frame = device::batteryFrame();
  // The level comes in the mouse's battery report, which the hub hands on; without an answer
  // the watch simply has no level to show yet.
  (void)co_await channel.request(std::move(frame));
}

}  // namespace kt::views
