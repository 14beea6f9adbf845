// The real HID backend on Windows: SetupAPI lists the HID device interfaces, HID.dll reads
// their attributes, strings and collections, and the devices are read and written as files
// with overlapped I/O. Hot-plug comes from device notifications on a message-only window.
//
// Connection keys are the device interface paths ("\\?\hid#vid_...#{...}"), in UTF-8 and
// ASCII lower case; a removed path is reported to the service, which tells a device replugged
// under its old path apart.
//
// Threads: the backend and its connections are created, used and destroyed on the core loop.
// Each open connection owns one reader thread; the backend owns one window thread while it
// watches. Both only post to the core loop.
#pragma once

#ifdef _WIN32

#include <boost/asio/io_context.hpp>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hid/hid_backend.h"

namespace kt::device {

namespace asio = boost::asio;

// The window class of the hot-plug window (a message-only window, one per watching backend).
inline constexpr wchar_t kHidWatchWindowClass[] = L"kt508wx-hid-watch";

class WindowsHidBackend : public HidBackend {
 public:
  /** @param io The core loop: input reports and hot-plug callbacks run on it. It must
                outlive the backend and every connection the backend opened.
  */
  explicit WindowsHidBackend(asio::io_context& io);

  /** @brief Ends the hot-plug window thread (joined before returning). Callbacks already
      posted to the core loop do nothing once the backend is gone. Open connections are
      independent of the backend and may outlive it.
  */
  ~WindowsHidBackend() override;

  WindowsHidBackend(const WindowsHidBackend&) = delete;
  WindowsHidBackend& operator=(const WindowsHidBackend&) = delete;

  /** @brief Lists the present HID device interfaces, one entry per interface path.

      Windows gives every top-level collection of a device its own interface, so an entry
      usually has one collection: the one HidP_GetCaps reports, followed by any further
      top-level link collection the preparsed data holds. `collections` is std::nullopt when
      the preparsed data cannot be read. An interface that cannot be opened even for querying
      (it went away during the listing) is left out.

      Throws HidError when the device interface list itself cannot be had.
  */
  std::vector<HidDeviceInfo> enumerate() override;

  /** @brief Opens an interface for overlapped reading and writing and starts its reader.

      @param key     A key from enumerate().
      @param onInput Receives each input report without its report id, on the core loop; not
                     called once the connection is destroyed.

      The connection's write pads the output report to the device's output report length and
      waits at most one second for it; feature reports go through HidD_SetFeature and
      HidD_GetFeature. Destroying the connection cancels the pending read, joins the reader
      and closes the device.

      Throws HidError: AccessDenied when Windows refuses the device (mice and keyboards are
      held by the system), Gone when the key names no present device (including keys that
      are not device interface paths), Other otherwise.
  */
  std::unique_ptr<HidConnection> open(const std::string& key, HidInputCallback onInput) override;

  /** @brief Calls `changed` on the core loop after each HID interface arrival or removal.

      The first call starts the window thread; a later one replaces the callback. When the
      window or the notification cannot be set up, a warning is logged and hot-plug goes
      unnoticed; nothing is thrown. Exceptions thrown by `changed` are logged and dropped.
  */
  void watch(Changed changed) override;

 private:
  class Watcher;
  void deviceChanged(bool removed, const std::string& path);

  asio::io_context& io_;
  Changed changed_;
  std::unique_ptr<Watcher> watcher_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A report as Windows takes it: `length` bytes (the device's report length, report id
// included), the report id first, then the data, then zeros. Nothing when the data do not fit
// or the device has no such reports (length 0).
std::optional<Bytes> paddedReport(std::uint8_t reportId, std::span<const std::uint8_t> data, std::size_t length);

}  // namespace kt::device

#endif  // _WIN32
