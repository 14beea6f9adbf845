/*
 * Runs each mouse operation as a coroutine that builds a command frame, sends it through the
 * channel and parses the answer. Battery reading is the exception: its result comes from a report
 * that the listener, registered at construction, passes to the shared notifications object. Write
 * operations drop the answer, so their completion does not show that the mouse took the data.
 */
#include "device/mouse_device.h"

#include <boost/asio/this_coro.hpp>

#include "base/console.h"
#include "device/mouse_frames.h"

namespace kt::device {

namespace {

nlohmann::ordered_json keysJson(const std::vector<MouseKey>& keys) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& k : keys) list.push_back(k);
  return list;
}

}  // namespace

MouseDevice::MouseDevice(CommandChannel channel)
    : api(std::move(channel)), notifications_(std::make_shared<DeviceNotifications>()) {
  // Without a handle the identity fields keep their initial values and no listener is added.
  if (auto hid = api.getHID()) {
    vendorId = hid->vendorId;
    productId = hid->productId;
    productName = hid->productName;
  }
  addListeners();
}

MouseDevice::~MouseDevice() = default;

void MouseDevice::addListeners() {
  auto hid = api.getHID();
  if (!hid) return;
  // Weak: the handler stays in the handle's slot after this object is gone, until a newer
  // device object replaces it.
  std::weak_ptr<DeviceNotifications> weak = notifications_;
  // The lock also keeps the notifications object alive while a report is being handled.
  hid->addListeners([weak](const Bytes& report) {
    if (auto notifications = weak.lock()) notifications->handleReport(report);
  });
}

std::optional<ModelDefaults> MouseDevice::loadDefaultConfig() { return loadModelDefaults(productName); }

// The device:: qualifier is needed: the bare name would find this method and call itself.
std::int64_t MouseDevice::validateDpiValue(std::optional<double> value) { return device::validateDpiValue(value); }

std::string MouseDevice::getConnectMode() { return connectModeOf(api.getVendorIdId(), api.getProductId(), productName); }

asio::awaitable<VersionInfo> MouseDevice::getVersionInfo() {
  auto frame = versionFrame();
  auto answer = co_await api.sendDeviceData(std::move(frame));
  co_return VersionInfo{parseVersion(answer)};
}

asio::awaitable<std::optional<BatteryInfo>> MouseDevice::getBatteryInfo() {
  // The wait is registered before the command is sent, since the report can arrive while the send
  // is still pending and would otherwise be missed.
  auto wait = notifications_->waitOnce(co_await asio::this_coro::executor, "battery");
  auto frame = batteryFrame();
  Bytes answer;
  try {
    answer = co_await api.sendDeviceData(std::move(frame));
  } catch (...) {
    // After a failed send nobody awaits this wait any more, so it is withdrawn before the error
    // goes on to the caller.
    wait->cancel();
    throw;
  }
  // The report is normally the answer itself and has been dispatched by now. Otherwise wait
  // until 1000 ms have passed since the command went out: after an empty answer the channel
  // has already waited its 500 ms; after a foreign answer the frame has only just gone out.
  const auto rest = answer.empty() ? kBatteryReportLimit - kReadTimeout : kBatteryReportLimit;
  // With the 1000 ms limit and the 500 ms read timeout, an empty answer leaves 500 ms to wait
  // here.
  auto payload = co_await wait->wait(rest);
  if (!payload) {
    logWarn("[getBatteryInfo] no battery report within " + std::to_string(kBatteryReportLimit.count()) + " ms");
    co_return std::nullopt;
  }
  const auto& report = std::get<BatteryReport>(*payload);
  logInfo("[getBatteryInfo] 收到目标数据: " + payloadToJson(*payload).dump());
  co_return BatteryInfo{report.battery, report.charge_flag};
}

// Gives nothing when the answer is empty or belongs to another command, so a foreign answer is not
// taken for bindings.
asio::awaitable<std::optional<std::vector<MouseKey>>> MouseDevice::getMouseKeys() {
  auto frame = readBindingsFrame();
  auto answer = co_await api.sendDeviceData(std::move(frame));
  co_return parseMouseKeys(answer);
}

asio::awaitable<void> MouseDevice::setMouseKeys(std::vector<MouseKey> keys) {
  // Fewer than five keys throw here, before anything is logged or sent. The frame is logged before
  // it is moved into the send.
  auto frame = writeBindingsFrame(keys);
  logInfo("setMouseKeys " + keysJson(keys).dump());
  logInfo("key_data " + hexPairs(frame));
  co_await api.sendDeviceData(std::move(frame));
}

asio::awaitable<void> MouseDevice::resetAllMouseKeys() {
  auto frame = factoryBindingsFrame();
  co_await api.sendDeviceData(std::move(frame));
}

asio::awaitable<void> MouseDevice::setLightMode(int mode) {
  // Only the low eight bits go out: mode 257 is sent as 1.
  auto frame = lightModeFrame(static_cast<std::uint8_t>(mode & 0xFF));
  co_await api.sendDeviceData(std::move(frame));
}

// A result is not proof of stored settings: for an answer that looks blank, parseMouseConfig
// returns the built-in configuration.
asio::awaitable<std::optional<MouseConfig>> MouseDevice::getMouseConfigInfo() {
  auto frame = readSettingsFrame();
  auto answer = co_await api.sendDeviceData(std::move(frame));
  co_return parseMouseConfig(answer);
}

asio::awaitable<void> MouseDevice::setMouseConfigData(MouseConfig config) {
  nlohmann::ordered_json record = config;
  logInfo("setMouseConfigData " + record.dump());
  auto frame = writeSettingsFrame(config);
  co_await api.sendDeviceData(std::move(frame));
}

}  // namespace kt::device
