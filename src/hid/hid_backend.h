// The contract between the HID service and one source of devices (hidapi, the simulated mouse).
// A backend enumerates connections, opens them and tells the service when its set of devices
// may have changed. Every callback it makes runs on the core loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace kt::device {

// What kind of failure a HidError is, as far as the platform can tell.
enum class HidFailure {
  Other,
  AccessDenied,  // the node exists but this user may not open it
  Gone,          // the device was unplugged or never opened
};

// Any failure of the platform HID layer (open, write, feature report, enumeration). `node`
// names the platform's device node (a hidraw path) when the failure concerns one.
struct HidError : std::runtime_error {
  explicit HidError(const std::string& what, HidFailure kind = HidFailure::Other, std::string node = {})
      : std::runtime_error(what), kind(kind), node(std::move(node)) {}
  HidFailure kind;
  std::string node;
};

struct HidCollectionInfo {
  int usagePage = 0;
  int usage = 0;
  bool operator==(const HidCollectionInfo&) const = default;
};

// What a backend knows about one connection. `key` identifies the connection within its
// backend for as long as it stays plugged in (a hidraw path, "sim:3").
struct HidDeviceInfo {
  std::string key;
  int vendorId = -1;
  int productId = -1;
  std::string productName;
  std::string serialNumber;
  // Missing when the platform could not read the device's report descriptor.
  std::optional<std::vector<HidCollectionInfo>> collections;
};

// One opened connection. Calls are made on the core loop and may block briefly.
class HidConnection {
 public:
  virtual ~HidConnection() = default;
  // Sends an output report: report id plus its data bytes. Throws HidError.
  virtual void write(std::uint8_t reportId, std::span<const std::uint8_t> data) = 0;
  // Sends a feature report. Throws HidError.
  virtual void sendFeatureReport(std::uint8_t reportId, std::span<const std::uint8_t> data) = 0;
  // Receives a feature report; returns its data bytes (report id not included). Throws HidError.
  virtual Bytes getFeatureReport(std::uint8_t reportId) = 0;
};

// Input reports of an open connection: data bytes without the report id, on the core loop.
using HidInputCallback = std::function<void(Bytes)>;

class HidBackend {
 public:
  virtual ~HidBackend() = default;
  // Every connection the backend sees now. Throws HidError when enumeration fails.
  virtual std::vector<HidDeviceInfo> enumerate() = 0;
  // Opens a connection; input reports then flow to `onInput` until the connection is
  // destroyed or unplugged. Throws HidError.
  virtual std::unique_ptr<HidConnection> open(const std::string& key, HidInputCallback onInput) = 0;
  // `changed` is called on the core loop whenever connections may have come or gone, with the
  // keys (as `enumerate` gives them) of the connections the platform saw removed since the
  // last call. The service counts those removals: a device replugged under its old key (the
  // kernel hands hidraw nodes back, Windows its interface paths) is another connection.
  using Changed = std::function<void(const std::vector<std::string>& removed)>;
  virtual void watch(Changed changed) = 0;
};

}  // namespace kt::device
