// Tells the home screen and the device page that a granted HID device was plugged in or
// removed. Subscribes to the HID service once and stays subscribed; `startMonitoring` and
// `stopMonitoring` only switch the passing-on of events, and the last call wins for everyone.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hid/hid_service.h"

namespace kt::device {

// A callback as `on` and `off` know it: `off` removes it by identity, so keep the pointer.
using MonitorCallback = std::shared_ptr<const std::function<void(const HidDevicePtr&)>>;
inline MonitorCallback makeMonitorCallback(std::function<void(const HidDevicePtr&)> fn) {
  return std::make_shared<const std::function<void(const HidDevicePtr&)>>(std::move(fn));
}

class HidConnectionMonitor {
 public:
  // `service` may be null: a platform without a HID service, where nothing is ever passed on.
  explicit HidConnectionMonitor(HidService* service);
  ~HidConnectionMonitor();
  HidConnectionMonitor(const HidConnectionMonitor&) = delete;
  HidConnectionMonitor& operator=(const HidConnectionMonitor&) = delete;

  void startMonitoring();
  void stopMonitoring();

  // `event` is "connect" or "remove"; any other event is refused (returns false, no change).
  bool on(std::string_view event, MonitorCallback callback);
  // Removes every occurrence of the callback from the event's list.
  bool off(std::string_view event, const MonitorCallback& callback);

  // The fixed handlers subscribed to the service (public so a platform without events can
  // feed them, and for tests).
  void onConnect(const HidDevicePtr& device);
  void onDisconnect(const HidDevicePtr& device);

 private:
  std::vector<MonitorCallback>* listeners(std::string_view event);
  void call(std::vector<MonitorCallback>& list, const HidDevicePtr& device);

  HidService* service_;
  bool shouldMonitor_ = false;
  std::vector<int> subscriptions_;
  std::vector<MonitorCallback> connect_;
  std::vector<MonitorCallback> remove_;
};

}  // namespace kt::device
