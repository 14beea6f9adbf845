// The device object of one connected mouse: one operation per command the mouse understands,
// the macro memory transfer, the handling of the mouse's own reports, and the model's
// defaults. Everything goes through the address's command channel, so calls reach the wire in
// the order they were made.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/command_channel.h"
#include "model/device_catalog.h"
#include "protocol/device_notifications.h"
#include "protocol/macro_image.h"
#include "records/macro_records.h"
#include "records/mouse_records.h"

namespace kt::device {

struct VersionInfo {
  std::string version;  // "2.0.1"
};

struct BatteryInfo {
  int battery_value = 0;
  int charge_flag = 0;
};

// What an upload of macro memory came to. The upload goes on past pieces without an answer
// (the mouse does not confirm pieces), so every one is listed.
struct MacroUploadResult {
  std::size_t imageSize = 0;
  std::size_t pieceCount = 0;
  std::vector<std::pair<MacroPiece, LinkError>> failedPieces;
  std::optional<LinkError> commitFailure;
  bool allAnswered() const { return failedPieces.empty() && !commitFailure; }
};

// How long `getBatteryInfo` waits for the battery report before it gives up.
inline constexpr std::chrono::milliseconds kBatteryReportLimit{1000};

class MouseDevice {
 public:
  // Copies the channel and the device's ids and name, and takes over the address's
  // notification handler (the listeners of any earlier device object go).
  explicit MouseDevice(CommandChannel channel);
  ~MouseDevice();
  MouseDevice(const MouseDevice&) = delete;
  MouseDevice& operator=(const MouseDevice&) = delete;

  CommandChannel api;
  int vendorId = -1;
  int productId = -1;
  std::string productName;

  // Listeners of the mouse's own reports, in order of addition; the first of a name is called.
  std::vector<NamedListener>& onListeners() { return notifications_->onListeners; }
  // Filled by the DPI view: (stage position, report-rate index) after every stage/rate report.
  std::function<void(int, int)>& onChangeDpiAndReportRate() { return notifications_->onChangeDpiAndReportRate; }
  DeviceNotifications& notifications() { return *notifications_; }

  // Told of every command of this object that got no answer, with the operation's name
  // ("getVersionInfo", "getBatteryInfo", ...): the operations themselves complete with what
  // they have, as callers that do not ask expect. Runs on the core loop.
  std::function<void(const std::string& operation, const LinkError& error)> onLinkError;

  // "有线连接" or "2.4G连接".
  std::string getConnectMode();
  // The firmware version; "0.0.0" without an answer.
  asio::awaitable<VersionInfo> getVersionInfo();
  // Sends the battery command and waits for the battery report (the mouse's answer reaches
  // the notification handler). Nothing when no battery report came within 1000 ms of the
  // call or the command could not be written; either is told to `onLinkError`.
  asio::awaitable<std::optional<BatteryInfo>> getBatteryInfo();
  // Five bindings, or nothing for an empty or foreign answer.
  asio::awaitable<std::optional<std::vector<MouseKey>>> getMouseKeys();
  // Writes one binding per button of the model as they are: the write gate
  // (model/write_gate.h) runs in the device context, the one road of every write. Throws
  // std::invalid_argument for fewer, before sending anything. Completes with the answer or the
  // reason there is none (LinkError).
  asio::awaitable<CommandResult> setMouseKeys(std::vector<MouseKey> keys);
  asio::awaitable<CommandResult> resetAllMouseKeys();
  asio::awaitable<CommandResult> setLightMode(int mode);
  // The settings; the built-in record for a blank mouse; nothing for an empty or foreign answer.
  asio::awaitable<std::optional<MouseConfig>> getMouseConfigInfo();
  // Writes the settings as they are (each byte the low 8 bits of its value, a missing field
  // as 0); the device context gates them first.
  asio::awaitable<CommandResult> setMouseConfigData(MouseConfig config);
  static std::int64_t validateDpiValue(std::optional<double> value);

  // Makes this object the one whose listeners the address's notifications call.
  void addListeners();
  // The model's defaults for this device's product name; nothing when they cannot be loaded.
  std::optional<ModelDefaults> loadDefaultConfig();
  // The same, loaded once for this device.
  const std::optional<ModelDefaults>& model();

  // Macro memory. `setMacro` builds the library's image, writes it piece by piece at
  // 2048 x slot and commits; throws MacroImageTooLarge before sending anything when the
  // image does not fit. Completes after the commit's answer.
  asio::awaitable<void> setMacro(std::vector<Macro> macros, int slot = 0);
  // `setMacro` telling which pieces (and whether the commit) got no answer.
  asio::awaitable<MacroUploadResult> uploadMacros(std::vector<Macro> macros, int slot = 0);
  // Reads the whole memory, 74 reads queued at once. Every piece stays at its address; pieces
  // without an answer are listed in the result.
  asio::awaitable<MacroMemoryRead> getMacroData();
  // Reads `length` bytes from `address` on, in pieces of at most 56 queued at once; the
  // result's data holds `length` bytes. Throws MacroImageTooLarge past the memory's end.
  asio::awaitable<MacroMemoryRead> readMacroMemory(std::size_t address, std::size_t length);
  // Writes raw bytes from address 0 on (no checksum) and commits, telling which pieces (and
  // whether the commit) got no answer. Throws MacroImageTooLarge for more than 4096 bytes,
  // before sending anything.
  asio::awaitable<MacroUploadResult> setMacroData(Bytes bytes);
  asio::awaitable<CommandResult> resetMacroData();

 private:
  asio::awaitable<MacroUploadResult> writePieces(const Bytes& image, std::size_t baseAddress, bool withChecksum);
  // Sends one command through the channel; an answer that did not come is told to onLinkError.
  asio::awaitable<CommandResult> exchange(const char* operation, Bytes frame);

  std::shared_ptr<DeviceNotifications> notifications_;
  int turn_ = 0;
  std::optional<std::optional<ModelDefaults>> model_;
};

}  // namespace kt::device
