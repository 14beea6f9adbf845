// Resets of bindings and settings, and loading a stored or imported profile.
#include <algorithm>

#include "context/device_context.h"
#include "base/console.h"

namespace kt::context {

namespace {

void clampField(device::IntField& field, std::int64_t low, std::int64_t high) {
  if (field) field = std::clamp(*field, low, high);
}

// Brings every field of a settings record from a file into the range the mouse takes.
MouseConfig clampedConfig(MouseConfig config) {
  clampField(config.report_rate, 0, 3);
  clampField(config.dpi_index, 0, 5);
  clampField(config.dpi_count, 1, 6);
  clampField(config.dpi_flag, 1, 6);
  for (int stage = 0; stage < 6; ++stage) {
    auto& value = config.dpiValue(stage);
    if (value) value = device::MouseDevice::validateDpiValue(static_cast<double>(*value));
  }
  clampField(config.scroll_flag, 0, 1);
  clampField(config.wakeup_flag, 0, 15);
  clampField(config.move_light_flag, 0, 15);
  for (auto* f : {&config.light_mode, &config.lod_value, &config.sensor_flag, &config.key_respond, &config.sleep_light,
                  &config.highspeed_mode})
    clampField(*f, 0, 255);
  return config;
}

// The profile's bindings when they can be sent (five or more records), each byte in range.
std::optional<std::vector<MouseKey>> usableKeys(const Json& profile) {
  if (!profile.is_object() || !profile.contains("mouseKeys")) return std::nullopt;
  std::vector<MouseKey> keys;
  try {
    keys = device::mouseKeysFromJson(profile["mouseKeys"]);
  } catch (const std::exception& e) {
    logWarn(std::string("the profile's bindings cannot be read: ") + e.what());
    return std::nullopt;
  }
  if (keys.size() < 5) return std::nullopt;
  for (auto& k : keys)
    for (auto* f : {&k.type, &k.code1, &k.code2, &k.code3}) clampField(*f, 0, 255);
  return keys;
}

std::optional<MouseConfig> usableConfig(const Json& profile) {
  if (!profile.is_object() || !profile.contains("defaultConfig") || !profile["defaultConfig"].is_object())
    return std::nullopt;
  try {
    return clampedConfig(profile["defaultConfig"].get<MouseConfig>());
  } catch (const std::exception& e) {
    logWarn(std::string("the profile's settings cannot be read: ") + e.what());
    return std::nullopt;
  }
}

}  // namespace

asio::awaitable<void> DeviceContext::resetSingleKey(std::shared_ptr<device::MouseDevice> device, int position) {
  auto self = shared_from_this();
  auto defaults = device->loadDefaultConfig();
  if (!defaults) throw std::runtime_error("the model file cannot be loaded");
  auto p = static_cast<std::size_t>(position);
  if (position < 0 || p >= state_.mouseKeys.size() || p >= defaults->keys.size())
    throw std::out_of_range("there is no button at position " + std::to_string(position));
  MouseKey replacement = state_.mouseKeys[p];
  const MouseKey& factory = defaults->keys[p];
  replacement.keyName = factory.keyName;
  replacement.type = factory.type;
  replacement.code1 = factory.code1;
  replacement.code2 = factory.code2;
  replacement.code3 = factory.code3;
  auto keys = state_.mouseKeys;
  for (auto& k : keys)
    if (k.index == position) k = replacement;
  setMouseKeys(keys);
  storeMouseKeys(keys);
  sendWithoutWaiting([device, keys] { return device->setMouseKeys(keys); });
  co_return;
}

asio::awaitable<void> DeviceContext::resetAllMouseKeys(std::shared_ptr<device::MouseDevice> device) {
  auto self = shared_from_this();
  auto defaults = device->loadDefaultConfig();
  if (!defaults) throw std::runtime_error("the model file cannot be loaded");
  logInfo("resetAllMouseKeys " + Json(defaults->keys).dump());
  setMouseKeys(defaults->keys);
  storeMouseKeys(defaults->keys);
  co_await device->resetAllMouseKeys();
}

asio::awaitable<void> DeviceContext::restoreFactorySettings(std::shared_ptr<device::MouseDevice> device) {
  auto self = shared_from_this();
  // Resets layout, bindings, DPI range and stages from the model file, and gives its defaults.
  auto defaults = loadModelDefaults(*device);

  // Every field of the model's settings, with the stage count standing in for dpi_flag.
  MouseConfig config;
  for (auto name : MouseConfig::fieldNames()) *config.field(name) = *defaults.config.field(name);
  config.dpi_flag = defaults.config.dpi_count;
  setDpiSyncData(true);
  setMouseConfigInfo(config);
  storeMouseConfig(config);
  co_await device->setMouseConfigData(config);

  setMouseKeys(defaults.keys);
  storeMouseKeys(defaults.keys);
  co_await device->resetAllMouseKeys();
}

void DeviceContext::loadCustomProfile(const Json& profile) {
  auto keys = usableKeys(profile);
  auto config = usableConfig(profile);
  if (config) setMouseConfigInfo(*config);
  if (keys) setMouseKeys(*keys);
  setDpiSyncData(true);
  if (!connectedMouse_) return;
  auto device = connectedMouse_;
  if (keys) sendWithoutWaiting([device, k = *keys] { return device->setMouseKeys(k); });
  if (config) sendWithoutWaiting([device, c = *config] { return device->setMouseConfigData(c); });
}

}  // namespace kt::context
