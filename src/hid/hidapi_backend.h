// The real HID backend: hidapi on hidraw for the devices themselves, a libudev monitor for
// hot-plug. Connection keys are hidraw paths ("/dev/hidraw3").
//
// Threads: the backend and its connections are created, used and destroyed on the core loop
// only. Each open connection owns one reader thread that takes input reports off the device
// and posts them to the core loop; nothing else runs off the core loop.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hid/hid_backend.h"
#include "hid/report_descriptor.h"

struct hid_device_info;  // hidapi's enumeration entry (hidapi/hidapi.h)
struct udev;
struct udev_monitor;

namespace kt::device {

namespace asio = boost::asio;

class HidapiBackend : public HidBackend {
 public:
  /** @brief Takes a reference on the hidapi library (hid_init on the first one).

      @param io The core loop: input reports, hot-plug callbacks and the udev monitor's
                waits all run on it. It must outlive the backend and every connection
                the backend opened.

      Throws HidError when hidapi cannot be initialised.
  */
  explicit HidapiBackend(asio::io_context& io);

  /** @brief Stops the udev monitor and drops the library reference (hid_exit with the last
      one; open connections hold a reference of their own, so they may outlive the backend).
      Call on the core loop, or when it no longer runs.
  */
  ~HidapiBackend() override;

  HidapiBackend(const HidapiBackend&) = delete;
  HidapiBackend& operator=(const HidapiBackend&) = delete;

  /** @brief Lists the hidraw devices plugged in now, one entry per hidraw node. The key is
      the node's path (the service tells a replugged device on its old node apart by the
      removals `watch` reports).

      Blocks for as long as hid_enumerate takes (a sysfs walk; milliseconds).

      @returns One HidDeviceInfo per hidraw path, in hidapi's order. `collections` holds the
               top-level collections hidapi reported for that path or, when it reported
               none, those read from the node's report descriptor in sysfs; it is
               std::nullopt when neither was available. No device is not an error: the
               result is then empty. Never throws for want of devices.
  */
  std::vector<HidDeviceInfo> enumerate() override;

  /** @brief Opens one hidraw node and starts its reader thread.

      @param key     A key from enumerate().
      @param onInput Receives each input report's data bytes on the core loop. The report id
                     is removed when the device's report descriptor declares report ids;
                     otherwise the bytes are passed on as read. Not called once the
                     connection has been destroyed, even for reports already posted.

      The returned connection's calls block the core loop for the duration of the hidapi
      call (a write or a feature-report control transfer; the kernel bounds these, typically
      to milliseconds). The reader thread never holds the device for longer than it takes to
      copy out reports already queued, so these calls are not delayed by reading.

      Destroying the connection stops its reader (within about 100 ms) and closes the device.
      A read error, such as the device being unplugged, ends the reader quietly; the
      connection's calls then throw HidError.

      @returns The open connection. Throws HidError with hidapi's error text on failure.
  */
  std::unique_ptr<HidConnection> open(const std::string& key, HidInputCallback onInput) override;

  /** @brief Calls `changed` on the core loop after every hidraw add or remove event.

      A second call replaces the callback. When the udev monitor cannot be set up (no udev,
      no netlink in a sandbox) a warning is logged and hot-plug goes unnoticed; nothing is
      thrown. Exceptions thrown by `changed` are logged and dropped.
  */
  void watch(Changed changed) override;

 private:
  void waitForUdevEvent();
  void handleUdevEvents();
  void stopMonitor();

  asio::io_context& io_;
  std::shared_ptr<void> library_;
  Changed changed_;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  std::optional<asio::posix::stream_descriptor> monitorFd_;
  // Guards completion handlers that may still run after the backend is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/** @brief Merges a hidapi enumeration list into one entry per path.

    hidapi lists a path once per top-level collection; the entries of one path become one
    device whose `collections` lists each reported (usage page, usage), in order. Entries
    with usage page 0 carry no usage information. When no entry of a path does, the
    collections come from the hidraw node's report descriptor in sysfs, or are std::nullopt
    when it cannot be read.

    @param list hidapi's linked list (may be null).

    @returns One HidDeviceInfo per path in order of first appearance.
*/
std::vector<HidDeviceInfo> mergeEnumeration(const hid_device_info* list);

/** @brief Converts a wide string from hidapi (UTF-32 on Linux) to UTF-8.

    @returns The UTF-8 text; empty for a null pointer. Surrogates and values beyond U+10FFFF
             become U+FFFD.
*/
std::string wideToUtf8(const wchar_t* text);

}  // namespace kt::device
