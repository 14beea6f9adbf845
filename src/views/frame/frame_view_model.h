// The device page's frame (area "frame"): connecting on open, leaving when the device goes,
// connecting again when a device arrives, and the side panel's display name.
#pragma once

#include <string>
#include <string_view>

#include "hid/hid_connection_monitor.h"
#include "views/frame/access_denied.h"
#include "views/frame/battery_badge.h"
#include "views/device_page.h"
#include "views/state_description.h"

namespace kt::views {

// The tabs of the device page, in order.
inline constexpr const char* kDeviceTabs[] = {"mousekey", "mousedpi", "mouseconfig", "mousesetting"};
bool isDeviceTab(std::string_view tab);

// What `getBatteryAndWired` reports to code outside the views: {battery, wired, charge,
// online}; the fixed record {100, 1, 0, 0} while no device object is connected.
Json batteryAndWired(const context::DeviceContext& ctx);

class FrameViewModel : public DescribedViewModel<FrameViewModel> {
 public:
  explicit FrameViewModel(DevicePage& page);
  ~FrameViewModel() override;

  static const StateDescription<FrameViewModel>& description();

  // Opens the frame for the page's product name (empty: any granted mouse): connects, and
  // starts following removals and arrivals. Only the first call does anything.
  void open(std::string productName);

  const std::string& productName() const { return productName_; }
  bool connecting() const { return connecting_; }
  const std::string& displayName() const { return displayName_; }
  // The header's battery badge, from the mouse's own reports; nothing while unknown.
  std::optional<BatteryShown> battery() const;
  // The page's mouse was found but this user may not open it: the page shows only this.
  const std::optional<AccessDenied>& accessDenied() const { return accessDenied_; }

 private:
  // Runs `connectMouse` without waiting; `guarded` sets and clears the connecting guard.
  void connect(std::string productName, bool guarded);
  void tellDamagedStores();
  boost::asio::awaitable<void> connectAndReport(std::string productName, bool guarded);
  void onRemoved();
  void leave();
  void onLeaveReleased();
  void onArrived();
  void onCtxChanged(const std::set<std::string>& names);
  void updateDisplayName();
  void updateAccess();

  DevicePage& page_;
  bool opened_ = false;
  std::string productName_;
  bool connecting_ = false;
  std::string displayName_ = "R4 A";
  // The mouse went while the page was held (a macro dialog open): it leaves when the hold ends.
  bool waitingToLeave_ = false;
  std::string profilesInitFor_;
  int ctxWatch_ = 0;
  device::MonitorCallback removal_;
  device::MonitorCallback arrival_;
  std::optional<AccessDenied> accessDenied_;
  int nodesChanged_ = 0;
  int connectsRunning_ = 0;
};

}  // namespace kt::views
