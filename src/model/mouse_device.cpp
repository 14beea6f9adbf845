#include "model/mouse_device.h"

#include <boost/asio/this_coro.hpp>

#include "base/console.h"
#include "protocol/mouse_frames.h"

namespace kt::device {

namespace {

nlohmann::ordered_json keysJson(const std::vector<MouseKey>& keys) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& k : keys) list.push_back(k);
  return list;
}

}  // namespace

MouseDevice::MouseDevice(CommandChannel channel) : api(std::move(channel)), notifications_(api.notifications()) {
  if (auto hid = api.getHID()) {
    vendorId = hid->vendorId;
    productId = hid->productId;
    productName = hid->productName;
  }
  addListeners();
}

MouseDevice::~MouseDevice() { notifications_->release(turn_); }

void MouseDevice::addListeners() {
  // The newest device object of the address owns the listeners; an older one hears nothing
  // from then on, as when it had a handler of its own that was replaced.
  if (turn_) notifications_->release(turn_);
  turn_ = notifications_->takeOver();
}

std::optional<ModelDefaults> MouseDevice::loadDefaultConfig() { return loadModelDefaults(productName); }

std::int64_t MouseDevice::validateDpiValue(std::optional<double> value) { return device::validateDpiValue(value); }

std::string MouseDevice::getConnectMode() {
  return connectModeOf(api.getVendorIdId(), api.getProductId(), productName);
}

asio::awaitable<CommandResult> MouseDevice::exchange(const char* operation, Bytes frame) {
  auto result = co_await api.request(std::move(frame));
  if (!result && onLinkError) onLinkError(operation, result.error());
  co_return result;
}

asio::awaitable<VersionInfo> MouseDevice::getVersionInfo() {
  auto answer = co_await exchange("getVersionInfo", versionFrame());
  co_return VersionInfo{parseVersion(answer.value_or(Bytes{}))};
}

asio::awaitable<std::optional<BatteryInfo>> MouseDevice::getBatteryInfo() {
  auto wait = notifications_->waitOnce(co_await asio::this_coro::executor, "battery");
  auto result = co_await api.request(batteryFrame());
  if (!result && result.error().kind != LinkFailure::Timeout) {
    // Nothing went out, so no battery report is coming.
    wait->cancel();
    if (onLinkError) onLinkError("getBatteryInfo", result.error());
    co_return std::nullopt;
  }
  // The report is normally the answer itself and has been dispatched by now. Otherwise wait
  // until 1000 ms have passed since the command went out: after an empty answer the channel
  // has already waited its 500 ms; after a foreign answer the frame has only just gone out.
  const auto rest = result ? kBatteryReportLimit : kBatteryReportLimit - kReadTimeout;
  auto payload = co_await wait->wait(rest);
  if (!payload) {
    logWarn("[getBatteryInfo] no battery report within " + std::to_string(kBatteryReportLimit.count()) + " ms");
    LinkError timeout;
    timeout.detail = "no battery report within " + std::to_string(kBatteryReportLimit.count()) + " ms";
    if (onLinkError) onLinkError("getBatteryInfo", timeout);
    co_return std::nullopt;
  }
  const auto& report = std::get<BatteryReport>(*payload);
  logInfo("[getBatteryInfo] 收到目标数据: " + payloadToJson(*payload).dump());
  co_return BatteryInfo{report.battery, report.charge_flag};
}

asio::awaitable<std::optional<std::vector<MouseKey>>> MouseDevice::getMouseKeys() {
  auto answer = co_await exchange("getMouseKeys", readBindingsFrame());
  auto keys = parseMouseKeys(answer.value_or(Bytes{}));
  co_return keys;
}

const std::optional<ModelDefaults>& MouseDevice::model() {
  if (!model_) model_ = loadDefaultConfig();
  return *model_;
}

asio::awaitable<CommandResult> MouseDevice::setMouseKeys(std::vector<MouseKey> keys) {
  // One binding per button of the model; the frame's other button slots keep the firmware's own.
  auto frame = writeBindingsFrame(keys, model() ? model()->buttons.size() : static_cast<std::size_t>(kButtonCount));
  logInfo("setMouseKeys " + keysJson(keys).dump());
  logInfo("key_data " + hexPairs(frame));
  co_return co_await exchange("setMouseKeys", std::move(frame));
}

asio::awaitable<CommandResult> MouseDevice::resetAllMouseKeys() {
  co_return co_await exchange("resetAllMouseKeys", factoryBindingsFrame());
}

asio::awaitable<CommandResult> MouseDevice::setLightMode(int mode) {
  co_return co_await exchange("setLightMode", lightModeFrame(static_cast<std::uint8_t>(mode & 0xFF)));
}

asio::awaitable<std::optional<MouseConfig>> MouseDevice::getMouseConfigInfo() {
  auto answer = co_await exchange("getMouseConfigInfo", readSettingsFrame());
  auto config = parseMouseConfig(answer.value_or(Bytes{}));
  co_return config;
}

asio::awaitable<CommandResult> MouseDevice::setMouseConfigData(MouseConfig config) {
  nlohmann::ordered_json record = config;
  logInfo("setMouseConfigData " + record.dump());
  co_return co_await exchange("setMouseConfigData", writeSettingsFrame(config));
}

}  // namespace kt::device
