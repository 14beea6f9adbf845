// A handle on one cached device address: opens the device, writes output reports, sends and
// receives feature reports, and pairs reads with incoming input reports (500 ms per read).
#pragma once

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "hid/hid_registry.h"
#include "async/pending_operation.h"

namespace kt::device {

inline constexpr std::chrono::milliseconds kReadTimeout{500};

class HidDeviceHandle : public std::enable_shared_from_this<HidDeviceHandle> {
 public:
  // Binds to hid_cache[address] when it exists and starts opening the device if it is not
  // open yet. A handle for an unknown address keeps its starting values and sends nothing.
  static std::shared_ptr<HidDeviceHandle> create(HidRegistry& registry, const std::string& address);

  int interface = -1;
  int vendorId = -1;
  int productId = -1;
  std::string productName;
  std::string address;

  bool bound() const { return _hidDevice.has_value(); }
  const std::optional<HidDeviceEntry>& hidDevice() const { return _hidDevice; }

  // Opens the device if bound and not open yet; completes when the open has finished or
  // failed (a failure is written to the console, later writes fail with it).
  asio::awaitable<void> open();
  // Installs the report router for this device (once per open device).
  void setupListeners();
  // Makes `handler` the device's single notification handler, replacing the previous one.
  void addListeners(std::function<void(const Bytes&)> handler);

  // Hands the next input report to the callback. Reports buffered before `since` (monotonic
  // ms; default now) are dropped first; one of that very millisecond or later is handed over
  // at once. Throws HidError when the address has no read state (unbound handle).
  void read(ReportReader callback, std::optional<std::int64_t> since = std::nullopt);
  // `read` limited to 500 ms; completes with the report's data bytes, or empty on timeout.
  asio::awaitable<Bytes> readP(std::optional<std::int64_t> since = std::nullopt);
  // Drops the readers earlier reads left behind when they timed out. Called right before a
  // command's frame goes out: an answer the mouse gives inside the write call must not be
  // swallowed by the reader of a previous command.
  void dropExpiredReaders();
  // Drops buffered reports that arrived earlier than `timeMs`.
  void fastForwardGlobalBuffer(std::int64_t timeMs);

  // Output report: report id = frame[0], data = the rest. Waits for the open; throws its
  // error when it failed. An unbound handle sends nothing.
  asio::awaitable<void> hid_write(Bytes frame);
  // Sends feature report `reportId` with data = frame[1..], then receives it back.
  asio::awaitable<Bytes> hid_send_feature_report(std::uint8_t reportId, Bytes frame);
  // Receives feature report `reportId`; the frame is not sent.
  asio::awaitable<Bytes> hid_get_feature_report(std::uint8_t reportId, Bytes frame);

 private:
  explicit HidDeviceHandle(HidRegistry& registry) : registry_(registry) {}
  void startOpen();

  HidRegistry& registry_;
  std::optional<HidDeviceEntry> _hidDevice;
  std::shared_ptr<PendingOperation> openPromise = PendingOperation::finished();
};

}  // namespace kt::device
