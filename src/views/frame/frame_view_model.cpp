#include "views/frame/frame_view_model.h"

#include "base/paths.h"

#include "model/device_catalog.h"
#include "hid/hid_registry.h"
#include "views/frame/battery_badge.h"

namespace kt::views {

namespace {

std::vector<device::HidFilter> mouseFilter() {
  return {device::HidFilter{device::kConfigUsagePage, device::kConfigUsage}};
}

}  // namespace

bool isDeviceTab(std::string_view tab) {
  for (const char* key : kDeviceTabs)
    if (tab == key) return true;
  return false;
}

Json batteryAndWired(const context::DeviceContext& ctx) {
  const auto& s = ctx.state();
  if (!s.deviceStatus || !ctx.connectedMouse()) return {{"battery", 100}, {"wired", 1}, {"charge", 0}, {"online", 0}};
  return {{"battery", s.battery == 0 ? 100 : s.battery},
          {"wired", s.connectMode == "有线连接" ? 1 : 0},
          {"charge", s.chargeFlag != 0 ? 1 : 0},
          {"online", s.mouseStatus}};
}

FrameViewModel::FrameViewModel(DevicePage& page) : DescribedViewModel(page.io(), "frame"), page_(page) {
  ctxWatch_ = page_.watchCtx([this](const std::set<std::string>& names) { onCtxChanged(names); });
  page_.setOnLeaveReleased([this] { onLeaveReleased(); });
}

FrameViewModel::~FrameViewModel() {
  page_.unwatchCtx(ctxWatch_);
  if (nodesChanged_) page_.link().registry.service().removeEventCallback(nodesChanged_);
  page_.setOnLeaveReleased(nullptr);
  if (opened_) {
    auto& monitor = page_.monitor();
    monitor.off("remove", removal_);
    monitor.off("connect", arrival_);
    monitor.stopMonitoring();
  }
}

const StateDescription<FrameViewModel>& FrameViewModel::description() {
  static const auto description =
      StateDescription<FrameViewModel>("FrameState")
          .field("productName", &FrameViewModel::productName_, "The page's `productName` parameter, decoded.")
          .field("connecting", &FrameViewModel::connecting_,
                 "The connecting guard: true while the first connect attempt runs.")
          .field("displayName", &FrameViewModel::displayName_, "The side panel's name of the device.")
          .field("battery", &FrameViewModel::battery, "The header's battery badge, from the mouse's own reports.")
          .field("waitingToLeave", &FrameViewModel::waitingToLeave_,
                 "The mouse went while a macro dialog was open: the page stays until the dialog closes, then leaves.")
          .field("accessDenied", &FrameViewModel::accessDenied_,
                 "The page's mouse was found but this user may not open it: the page shows only this, and "
                 "connects once the platform allows it; null otherwise.");
  return description;
}

void FrameViewModel::open(std::string productName) {
  if (opened_) return;
  opened_ = true;
  productName_ = std::move(productName);
  changed("productName");

  auto& ctx = page_.ctx();
  if (!productName_.empty() && !ctx.state().deviceStatus && !connecting_) connect(productName_, true);
  else if (productName_.empty() && !connecting_) connect({}, false);

  auto& monitor = page_.monitor();
  monitor.startMonitoring();
  removal_ = device::makeMonitorCallback([this](const device::HidDevicePtr&) { onRemoved(); });
  arrival_ = device::makeMonitorCallback([this](const device::HidDevicePtr&) { onArrived(); });
  monitor.on("remove", removal_);
  monitor.on("connect", arrival_);
  // A rule applied while the page shows that the mouse cannot be opened: try again.
  // A plug is an arrival as well, which connects already.
  nodesChanged_ = page_.link().registry.service().onNodesChanged([this] {
    if (accessDenied_ && connectsRunning_ == 0) connect(productName_, false);
  });
}

void FrameViewModel::connect(std::string productName, bool guarded) {
  ++connectsRunning_;
  if (guarded) {
    connecting_ = true;
    changed("connecting");
  }
  page_.tasks().spawn(connectAndReport(std::move(productName), guarded), "connecting the mouse");
}

boost::asio::awaitable<void> FrameViewModel::connectAndReport(std::string productName, bool guarded) {
  std::string failure;
  try {
    auto filters = mouseFilter();
    co_await page_.ctx().connectMouse(std::move(filters), std::move(productName));
  } catch (const std::exception& e) { failure = e.what(); }
  if (guarded) {
    connecting_ = false;
    changed("connecting");
  }
  --connectsRunning_;
  if (!failure.empty()) page_.sink().consoleError("connectMouse failed: " + failure);
  updateAccess();
  tellDamagedStores();
}

void FrameViewModel::updateAccess() {
  const auto& node = page_.ctx().accessDenied();
  if (!node && !accessDenied_) return;
  accessDenied_ = node ? std::optional<AccessDenied>(accessDeniedOn(*node)) : std::nullopt;
  changed("accessDenied");
}

// A stored list that could not be read was set aside while connecting: the user learns it
// once, by what it held (profiles, macros) and the file the copy stays in, and the notice stays
// until closed.
void FrameViewModel::tellDamagedStores() {
  // Said once: the next load finds the 32 macros alone.
  if (const auto& aside = page_.ctx().macro().lastSetAside(); aside.count > 0) {
    Notice n;
    n.status = "warning";
    n.title = page_.translator().t("macrosSetAside", {{"count", std::to_string(aside.count)}, {"key", aside.key}});
    n.durationMs = 0;
    n.closable = true;
    page_.sink().notice(n);
  }
  auto& damaged = page_.ctx().damagedStoreKeys;
  if (damaged.empty()) return;
  const auto& translator = page_.translator();
  bool profiles = false, macros = false;
  for (const auto& key : damaged) (key.starts_with("kx_mouse_profiles") ? profiles : macros) = true;
  damaged.clear();
  const auto what = profiles && macros ? translator.t("storedProfilesAndMacros")
                                       : translator.t(profiles ? "storedProfiles" : "storedMacros");
  Notice n;
  n.status = "error";
  n.title = page_.translator().t("storedDataDamaged");
  n.description = translator.t("storedDataKeptAside", {{"what", what}, {"file", utf8(page_.store().file())}});
  n.durationMs = 0;
  n.closable = true;
  page_.sink().notice(n);
}

// Every granted device counts, not only the page's mouse: the page cannot tell which of a
// mouse's interfaces or which receiver went.
void FrameViewModel::onRemoved() {
  auto& ctx = page_.ctx();
  if (ctx.state().matchMode) return;
  // Announced before the context's change, so that the page never drops the frame (and the
  // open dialog with it) between the two.
  if (page_.leaveHeld()) {
    waitingToLeave_ = true;
    changed("waitingToLeave");
  }
  ctx.disconnectMouse();
  if (!waitingToLeave_) leave();
}

// The page goes home and says which device left.
void FrameViewModel::leave() { page_.sink().event("frame.leave", Json{{"device", displayName_}}); }

void FrameViewModel::onLeaveReleased() {
  if (!waitingToLeave_) return;
  waitingToLeave_ = false;
  changed("waitingToLeave");
  // A mouse that came back meanwhile keeps the page.
  if (!page_.ctx().connectedMouse()) leave();
}

void FrameViewModel::onArrived() {
  page_.sink().console(std::string("handleUSBConnect ") + (page_.ctx().state().matchMode ? "true" : "false"));
  connect({}, false);
}

std::optional<BatteryShown> FrameViewModel::battery() const {
  const auto& s = page_.ctx().state();
  return batteryShown(s.battery, s.chargeFlag);
}

void FrameViewModel::onCtxChanged(const std::set<std::string>& names) {
  if (names.count("deviceName")) updateDisplayName();
  if (names.count("battery") || names.count("chargeFlag")) changed("battery");
  if (!names.count("profile") && !names.count("deviceId")) return;
  auto& ctx = page_.ctx();
  const auto& deviceId = ctx.state().deviceId;
  // Once per device id: a store that cannot be filled must not be asked again every turn.
  if (deviceId.empty() || !ctx.profile().profiles().empty() || profilesInitFor_ == deviceId) return;
  profilesInitFor_ = deviceId;
  try {
    ctx.profile().initProfiles(deviceId);
  } catch (const std::exception& e) { page_.sink().consoleError(std::string("initProfiles failed: ") + e.what()); }
}

void FrameViewModel::updateDisplayName() {
  const auto& name = page_.ctx().state().deviceName;
  std::string shown = device::findCatalogEntry(name).displayName;
  if (shown.empty()) shown = device::normalizeProductName(name);
  if (shown == displayName_) return;
  displayName_ = std::move(shown);
  changed("displayName");
}

}  // namespace kt::views
