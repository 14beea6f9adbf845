#include "views/frame/home_view_model.h"

#include "base/console.h"
#include "views/frame/battery_badge.h"
#include "views/rule_timer.h"

namespace kt::views {

namespace asio = boost::asio;

namespace {

std::vector<device::HidFilter> mouseFilter() {
  return {device::HidFilter{device::kConfigUsagePage, device::kConfigUsage}};
}

// The entries as the registry gives them, for the console.
Json plainList(const std::vector<device::HidDeviceEntry>& entries) {
  Json list = Json::array();
  for (const auto& entry : entries) list.push_back(device::toJson(entry));
  return list;
}

}  // namespace

// The registry's entries; with the watch, each card's battery and, for a mouse this user may
// not open, the node.
std::vector<HomeDevice> HomeViewModel::cards() const {
  std::vector<HomeDevice> out;
  for (const auto& entry : devices_) {
    const MouseWatch::Mouse* watched = watch_ ? watch_->find(entry.address) : nullptr;
    HomeDevice card{entry.vendorId, entry.productId, entry.productName, entry.address, std::nullopt, std::nullopt};
    if (watched) card.battery = batteryShown(watched->battery, watched->chargeFlag);
    if (watched && watched->accessDenied) card.accessDenied = accessDeniedOn(watched->node);
    out.push_back(std::move(card));
  }
  return out;
}

HomeViewModel::HomeViewModel(asio::io_context& io, device::DeviceLink& link, PageSink& sink, device::HidChooser chooser,
                             MouseWatch* watch, PowerSaving* power)
    : DescribedViewModel(io, "home"),
      link_(link),
      sink_(sink),
      chooser_(std::move(chooser)),
      watch_(watch),
      power_(power),
      powerSaving_(power && power->on()),
      monitor_(&link.registry.service()),
      tasks_(io) {
  if (watch_) watchCallback_ = watch_->onChanged([this] { changed("devices"); });
  if (power_)
    powerListener_ = power_->listen([this](bool on) {
      powerSaving_ = on;
      changed("powerSaving");
    });
}

HomeViewModel::~HomeViewModel() {
  tasks_.close();
  if (watch_) watch_->removeOnChanged(watchCallback_);
  if (power_) power_->forget(powerListener_);
  auto& service = link_.registry.service();
  for (int id : platformCallbacks_) service.removeEventCallback(id);
  if (subscribed_) {
    monitor_.off("connect", onMonitorEvent_);
    monitor_.off("remove", onMonitorEvent_);
    monitor_.stopMonitoring();
  }
  if (refreshTimer_) refreshTimer_->cancel();
}

const StateDescription<HomeViewModel>& HomeViewModel::description() {
  static const auto description =
      StateDescription<HomeViewModel>("HomeState")
          .field("devices", &HomeViewModel::cards, "In the registry's order; a card is identified by `address`.")
          .field("busy", &HomeViewModel::busy_)
          .field("powerSaving", &HomeViewModel::powerSaving_,
                 "The desktop saves power (its power-saver profile, or a low battery on battery power): "
                 "the home screen's animation runs at a lower frame rate.");
  return description;
}

void HomeViewModel::open() {
  if (subscribed_) return;
  subscribed_ = true;
  reload();
  auto& service = link_.registry.service();
  platformCallbacks_.push_back(service.onConnect([this](device::HidDevicePtr) { delayedRefresh(); }));
  platformCallbacks_.push_back(service.onDisconnect([this](device::HidDevicePtr) { delayedRefresh(); }));
  monitor_.startMonitoring();
  onMonitorEvent_ = device::makeMonitorCallback([this](const device::HidDevicePtr&) { delayedRefresh(); });
  monitor_.on("connect", onMonitorEvent_);
  monitor_.on("remove", onMonitorEvent_);
  // The page opening counts as a change of its (never connected) device context.
  delayedRefresh();
}

void HomeViewModel::delayedRefresh() {
  if (refreshTimer_) refreshTimer_->cancel();
  refreshTimer_ = std::make_unique<device::CoreTimer>(tasks_.executor(), kRefreshDelay);
  waitRuleTimer(*refreshTimer_, [this, timer = refreshTimer_.get()](const boost::system::error_code& ec) {
    // A cancelled timer, or one replaced by a newer refresh, does nothing.
    if (ec || refreshTimer_.get() != timer) return;
    refreshTimer_.reset();
    reload();
  });
}

void HomeViewModel::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  changed("busy");
}

void HomeViewModel::reload() {
  setBusy(true);
  // A mouse granted just now is watched from now on; one refused is tried again.
  if (watch_) watch_->refresh();
  tasks_.spawn(runReload(), "loading the device list");
}

// Reloads may overlap: the one that completes last sets the list, and whichever finishes
// first clears the busy flag.
asio::awaitable<void> HomeViewModel::runReload() {
  std::vector<device::HidDeviceEntry> entries;
  bool failed = false;
  try {
    auto& registry = link_.registry;
    auto filters = mouseFilter();
    entries = co_await registry.devices(false, std::move(filters));
  } catch (const std::exception& e) {
    failed = true;
    sink_.consoleError(std::string("devices failed: ") + e.what());
  }
  if (!failed) sink_.console("devices " + plainList(entries).dump());
  devices_ = std::move(entries);
  changed("devices");
  sink_.console("deviceList " + plainList(devices_).dump());
  setBusy(false);
}

bool HomeViewModel::addDevice() {
  if (requesting_) return false;
  requesting_ = true;
  setBusy(true);
  tasks_.spawn(runRequest(), "asking for a device");
  return true;
}

// Called directly on the HID service, not through the registry: the registry's own
// request would register and sort; here the list is simply loaded again.
asio::awaitable<void> HomeViewModel::runRequest() {
  auto& service = link_.registry.service();
  std::vector<device::HidDevicePtr> granted;
  bool failed = false;
  std::string failure;
  try {
    device::HidService::UserAction action(service);
    auto filters = mouseFilter();
    granted = co_await service.requestDevice(std::move(filters), chooser_);
  } catch (const std::exception& e) {
    failed = true;
    failure = e.what();
  }
  requesting_ = false;
  if (failed) {
    sink_.consoleError("设备授权失败: " + failure);
  } else if (!granted.empty()) {
    reload();
  }
  setBusy(false);
}

}  // namespace kt::views
