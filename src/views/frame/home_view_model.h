// The home screen (area "home"): the granted mice in the registry's order, the busy flag,
// reloading on hot-plug (one reload 300 ms after the last event of a burst), and the grant
// request of the add-device button.
#pragma once

#include <boost/asio/awaitable.hpp>
#include "async/core_clock.h"
#include <chrono>
#include <memory>
#include <vector>

#include "link/command_channel.h"
#include "hid/hid_connection_monitor.h"
#include "hid/hid_registry.h"
#include "views/page_sink.h"
#include "views/mouse_watch.h"
#include "views/power_saving.h"
#include "views/page_tasks.h"
#include "views/frame/access_denied.h"
#include "views/frame/battery_badge.h"
#include "views/state_description.h"

namespace kt::views {

// A card of the home screen: the registry's entry, the battery and the access.
struct HomeDevice {
  int vendorId = -1;
  int productId = -1;
  std::string productName;
  std::string address;
  std::optional<BatteryShown> battery;
  std::optional<AccessDenied> accessDenied;

  static constexpr const char* tsName = "HomeDevice";
  static constexpr auto members() {
    return std::tuple{
        kt::member("vendorId", &HomeDevice::vendorId),
        kt::member("productId", &HomeDevice::productId),
        kt::member("productName", &HomeDevice::productName),
        kt::member("address", &HomeDevice::address),
        kt::member("battery", &HomeDevice::battery, "The mouse's battery as its card shows it; null while unknown."),
        kt::member(
            "accessDenied", &HomeDevice::accessDenied,
            "This user may not open the mouse: the card opens only this, the node and the fix; null otherwise.")};
  }
};

class HomeViewModel : public DescribedViewModel<HomeViewModel> {
 public:
  static constexpr std::chrono::milliseconds kRefreshDelay{300};

  // `chooser` is the page's device chooser; only `addDevice` uses it. `watch` (optional)
  // gives each card its battery and tells which mice the user may not open; `power`
  // (optional) whether the desktop saves power. Everything referenced must outlive the model.
  HomeViewModel(boost::asio::io_context& io, device::DeviceLink& link, PageSink& sink, device::HidChooser chooser,
                MouseWatch* watch = nullptr, PowerSaving* power = nullptr);
  ~HomeViewModel() override;

  static const StateDescription<HomeViewModel>& description();

  // The page opened: the list loads at once, the hot-plug subscriptions are set up (once)
  // and a delayed refresh follows.
  void open();
  // The user's click on the add-device button: asks the user to grant mice. Completes at once;
  // the outcome shows as `busy`, the list and console lines. False (nothing started) while
  // an earlier request still waits for the user.
  bool addDevice();

  // Cancels a pending delayed refresh and starts a new one.
  void delayedRefresh();

  const std::vector<device::HidDeviceEntry>& devices() const { return devices_; }
  bool busy() const { return busy_; }
  bool requestOpen() const { return requesting_; }

 private:
  void reload();
  boost::asio::awaitable<void> runReload();
  boost::asio::awaitable<void> runRequest();
  void setBusy(bool busy);
  std::vector<HomeDevice> cards() const;

  device::DeviceLink& link_;
  PageSink& sink_;
  device::HidChooser chooser_;
  MouseWatch* watch_;
  int watchCallback_ = 0;
  PowerSaving* power_;
  int powerListener_ = 0;
  bool powerSaving_ = false;
  std::vector<device::HidDeviceEntry> devices_;
  bool busy_ = false;
  bool requesting_ = false;
  bool subscribed_ = false;
  std::vector<int> platformCallbacks_;
  device::HidConnectionMonitor monitor_;
  device::MonitorCallback onMonitorEvent_;
  std::unique_ptr<device::CoreTimer> refreshTimer_;
  // The screen's background work; it stops first when the screen goes.
  PageTasks tasks_;
};

}  // namespace kt::views
