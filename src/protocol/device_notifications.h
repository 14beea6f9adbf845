// The mouse's own reports (DPI stage or report rate changed on the mouse, battery, status,
// pairing) turned into named events. A `MouseDevice` owns one `DeviceNotifications`; its
// handler sees every input report of the device.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include "async/core_clock.h"
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/bytes.h"

namespace kt::device {

// "statu": the DPI stage or report rate changed on the mouse.
struct StatuReport {
  int dpi = 0;         // stage position, 0-based
  int reportRate = 0;  // report-rate index
};
// "battery": level and charging state.
struct BatteryReport {
  int battery = 0;
  int charge_flag = 0;  // non-zero while charging
};
// "mouse_status".
struct MouseStatusReport {
  int mouse_status = 0;
};
// "match": empty.
struct MatchReport {};

using NotificationPayload = std::variant<StatuReport, BatteryReport, MouseStatusReport, MatchReport>;

// The payload as the views receive it: {"dpi","reportRate"}, {"battery","charge_flag"}, ...
nlohmann::ordered_json payloadToJson(const NotificationPayload& payload);

// Decodes a report into its listener name and payload; nothing for reports that are not
// notifications (they may still be the answer of a command in flight).
std::optional<std::pair<std::string, NotificationPayload>> decodeNotification(const Bytes& report);

struct NamedListener {
  std::string name;  // "statu", "battery", "mouse_status" or "match"
  std::function<void(const NotificationPayload&)> fb;
};

class DeviceNotifications;

// A one-shot wait for the next payload of one name (see `DeviceNotifications::waitOnce`).
class OneShotWait {
 public:
  OneShotWait(boost::asio::any_io_executor executor, std::weak_ptr<DeviceNotifications> owner, std::string name);
  // Completes with the payload, or nothing when `limit` passes first (counted from this call).
  // Removes every listener of the name when it completes.
  boost::asio::awaitable<std::optional<NotificationPayload>> wait(std::chrono::milliseconds limit);
  // Ends the wait with nothing and removes the listeners of the name.
  void cancel();
  bool done() const { return done_; }

 private:
  friend class DeviceNotifications;
  void take(const NotificationPayload& payload);
  void finish();

  CoreTimer timer_;
  std::weak_ptr<DeviceNotifications> owner_;
  std::string name_;
  std::optional<NotificationPayload> result_;
  bool done_ = false;
};

// One per device address (the link keeps it): the handler in the handle's single slot. The
// device object of the moment (a page's) holds the named listeners; observers (the background
// watch) see every notification whichever device object is current, so no second reader of
// the device is needed.
class DeviceNotifications : public std::enable_shared_from_this<DeviceNotifications> {
 public:
  // In order of addition. Only the first listener of a name is called.
  std::vector<NamedListener> onListeners;
  // Called with (stage position, report-rate index) after every "statu" dispatch.
  std::function<void(int, int)> onChangeDpiAndReportRate;

  // The handler for every input report of the device. With an executor, the battery and
  // status reports that arrive before the loop comes round again are delivered once, as the
  // latest of each name (the mouse may send thousands a second); "statu", "match" and,
  // without an executor, every report are delivered at once.
  void handleReport(const Bytes& report);
  void setExecutor(boost::asio::any_io_executor executor) { executor_ = std::move(executor); }
  // Calls the first listener of that name with the payload; nothing without one.
  void dispatch(const std::string& name, const NotificationPayload& payload);
  // Removes every listener of that name.
  void removeListeners(const std::string& name);
  // A new device object takes over the address: the listeners of the previous one go (with
  // the stage/rate slot); observers stay. Returns the object's turn for `release`.
  int takeOver();
  // A device object goes: when it still holds the listeners they go with it (they point into
  // whoever used that object), so they never run for an object that is gone.
  void release(int turn);
  // Device objects alive on this address (a page connecting or connected).
  int deviceObjects() const { return deviceObjects_; }

  // Told of every notification after the listeners, in order of observation. Returns an id
  // for `unobserve`.
  using Observer = std::function<void(const std::string& name, const NotificationPayload& payload)>;
  int observe(Observer observer);
  void unobserve(int id);
  // The last battery report of the device, whoever asked for it; nothing before the first.
  const std::optional<BatteryReport>& lastBattery() const { return lastBattery_; }

  // One-shot wait: adds a listener under `name` now, so a report that arrives before the
  // caller awaits is not missed. The listener only takes the payload when it is the first of
  // its name, as with any listener.
  std::shared_ptr<OneShotWait> waitOnce(boost::asio::any_io_executor executor, const std::string& name);

 private:
  void flush();
  // Listeners, the stage/rate slot and observers, in that order.
  void deliver(const std::string& name, const NotificationPayload& payload);

  std::optional<boost::asio::any_io_executor> executor_;
  std::vector<std::pair<std::string, NotificationPayload>> pending_;
  bool flushPosted_ = false;
  std::vector<std::pair<int, Observer>> observers_;
  int nextObserverId_ = 1;
  std::optional<BatteryReport> lastBattery_;
  int deviceObjects_ = 0;
  int turn_ = 0;
};

}  // namespace kt::device
