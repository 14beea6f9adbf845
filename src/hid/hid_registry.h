// The registry of supported mice: classifies granted HID devices, keeps the interface filter,
// gives every platform device an address, caches one entry per address, and holds the
// per-address read state that every handle of an address shares.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <deque>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "records/device_facts.h"  // DeviceType; the vendor ids
#include "hid/hid_service.h"
#include "hid/report_descriptor.h"  // the configuration interface

namespace kt::device {

namespace HidUsagePage {
inline constexpr int GENERIC_DESKTOP = 1;
inline constexpr int KEYBOARD = 7;
inline constexpr int BUTTON = 9;
inline constexpr int VENDOR_DEFINED_START = 0xFF00;
}  // namespace HidUsagePage

namespace HidUsage {
inline constexpr int MOUSE = 2;
inline constexpr int JOYSTICK = 4;
inline constexpr int GAMEPAD = 5;
inline constexpr int KEYBOARD = 6;
}  // namespace HidUsage

struct HidDeviceEntry {
  HidDevicePtr _device;
  int interface = 1;
  int vendorId = -1;
  int productId = -1;
  std::string address;
  std::string productName;
};

// The entry as the command line and the views show it: vendorId, productId, productName, address.
nlohmann::ordered_json toJson(const HidDeviceEntry& entry);

// A product name that contains "USB DONGLE" becomes exactly "USB DONGLE".
std::string normalizeProductName(const std::string& name);

// Classification and the interface filter work on what a device says about itself.
DeviceType getDeviceType(int vendorId, const std::string& productName,
                         const std::optional<std::vector<HidCollectionInfo>>& collections);
bool selectMouseInterfaces(int vendorId, const std::string& productName,
                           const std::optional<std::vector<HidCollectionInfo>>& collections);

struct BufferedReport {
  std::int64_t currTime = 0;  // arrival, monotonic milliseconds
  Bytes message;              // data bytes, report id not included
};
using ReportReader = std::function<void(Bytes)>;

class HidRegistry {
 public:
  explicit HidRegistry(HidService& service);

  HidService& service() { return service_; }

  DeviceType getDeviceType(const HidDevice& device) const;

  // The chooser shown when a listing or the home screen asks the user to grant devices.
  void setChooser(HidChooser chooser) { chooser_ = std::move(chooser); }

  // Asks the user to grant devices matching the filters, registers every granted one and
  // completes with the granted device of lowest vendor id (null when none). Throws HidError
  // when the request is refused or no user action is under way.
  asio::awaitable<HidDevicePtr> requestDevice(std::vector<HidFilter> filters = {});
  // Granted devices that pass the interface filter; empty when listing fails.
  asio::awaitable<std::vector<HidDevicePtr>> getFilteredDevices();
  // One entry per passing device, in the platform's order; asks for grants when nothing is
  // granted yet or `force` is set.
  asio::awaitable<std::vector<HidDeviceEntry>> devices(bool force = false, std::vector<HidFilter> filters = {});

  std::map<std::string, HidDeviceEntry>& hid_cache() { return hidCache_; }

  // Per-address read state, created by the first handle bound to a cached entry.
  std::map<std::string, std::deque<BufferedReport>> inputReportBuffer;
  std::map<std::string, std::deque<ReportReader>> pendingReaders;

  // Routes the device's input reports into its address's read state; once per device object.
  void installReportRouter(const std::string& address);

  // Reports kept between two reads beyond this many are dropped oldest first, except those
  // of the current millisecond.
  static constexpr std::size_t kMaxBufferedReports = 64;

 private:
  HidDeviceEntry registerDevice(const HidDevicePtr& device);
  std::string newDeviceAddress();
  void route(const std::string& address, const Bytes& report);

  HidService& service_;
  HidChooser chooser_;
  std::map<std::string, HidDeviceEntry> hidCache_;
  std::map<std::string, int> routers_;  // address -> input subscription id
};

}  // namespace kt::device
