// Resets of bindings and settings, and loading a stored or imported profile.
#include <algorithm>

#include "context/device_context.h"
#include "base/console.h"
#include "device/write_gate.h"

namespace kt::context {

namespace {

// The profile's bindings when it has five or more readable records.
std::optional<std::vector<MouseKey>> readKeys(const Json& profile) {
  // A list that is absent, too short or unreadable gives nullopt, which the caller takes as "no
  // bindings in this profile". Records beyond the button count are kept here.
  if (!profile.is_object() || !profile.contains("mouseKeys")) return std::nullopt;
  try {
    auto keys = device::mouseKeysFromJson(profile["mouseKeys"]);
    if (keys.size() < static_cast<std::size_t>(device::kButtonCount)) return std::nullopt;
    return keys;
  } catch (const std::exception& e) {
    logWarn(std::string("the profile's bindings cannot be read: ") + e.what());
    return std::nullopt;
  }
}

// Like readKeys, turns a missing or unreadable part into nullopt, so bad settings do not stop the
// profile's bindings from loading.
std::optional<MouseConfig> readConfig(const Json& profile) {
  if (!profile.is_object() || !profile.contains("defaultConfig") || !profile["defaultConfig"].is_object())
    return std::nullopt;
  try {
    return profile["defaultConfig"].get<MouseConfig>();
  } catch (const std::exception& e) {
    logWarn(std::string("the profile's settings cannot be read: ") + e.what());
    return std::nullopt;
  }
}

// Joins the names into one warning, for example "a, b" for two of them, and stays silent when
// nothing was replaced.
void logReplaced(const std::string& what, const std::vector<std::string>& replaced) {
  if (replaced.empty()) return;
  std::string names;
  for (const auto& r : replaced) names += (names.empty() ? "" : ", ") + r;
  logWarn("the profile's " + what + " the mouse cannot take kept their current values: " + names);
}

}  // namespace

// Puts the factory binding into the context and the active profile first, then hands the whole
// list to the mouse. The coroutine finishes without awaiting that write.
asio::awaitable<void> DeviceContext::resetSingleKey(std::shared_ptr<device::MouseDevice> device, int position) {
  auto self = shared_from_this();
  auto defaults = device->loadDefaultConfig();
  if (!defaults) throw std::runtime_error("the model file cannot be loaded");
  auto p = static_cast<std::size_t>(position);
  // Both lists are checked because both are indexed below. The test for a negative position comes
  // first, so the wrapped value in p is not relied on.
  if (position < 0 || p >= state_.mouseKeys.size() || p >= defaults->keys.size())
    throw std::out_of_range("there is no button at position " + std::to_string(position));
  // Starts from the current record, so members not copied below, the index among them, keep their
  // values.
  MouseKey replacement = state_.mouseKeys[p];
  const MouseKey& factory = defaults->keys[p];
  replacement.keyName = factory.keyName;
  replacement.type = factory.type;
  replacement.code1 = factory.code1;
  replacement.code2 = factory.code2;
  replacement.code3 = factory.code3;
  auto keys = state_.mouseKeys;
  // Matches by the record's index, while the replacement was taken by place in the list; this
  // relies on the two being equal.
  for (auto& k : keys)
    if (k.index == position) k = replacement;
  setMouseKeys(keys);
  storeMouseKeys(keys);
  // The lambda holds its own copies of the device pointer and the list, so it does not depend on
  // this coroutine's frame.
  sendWithoutWaiting([device, keys] { return device->setMouseKeys(keys); });
  co_return;
}

// Context and profile take the factory list before the mouse is asked. The mouse gets its own
// reset command instead of the list, and this time the call is awaited.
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
  // Copies through the field names, so a field added to that list is carried over without a change
  // here.
  for (auto name : MouseConfig::fieldNames()) *config.field(name) = *defaults.config.field(name);
  // A model with 5 stages therefore gets dpi_flag 5, whatever the loop copied into it.
  config.dpi_flag = defaults.config.dpi_count;
  setDpiSyncData(true);
  setMouseConfigInfo(config);
  storeMouseConfig(config);
  // Awaited before the bindings are reset, so the two commands do not overlap.
  co_await device->setMouseConfigData(config);

  setMouseKeys(defaults.keys);
  // loadModelDefaults already put these bindings into the context; this step is what saves them in
  // the active profile.
  storeMouseKeys(defaults.keys);
  co_await device->resetAllMouseKeys();
}

// Serves as the fallback when a profile is loaded: a refused setting takes its value from here,
// which is the blank record as long as no settings are known.
MouseConfig DeviceContext::currentSettings() const {
  const auto blank = device::builtinMouseConfig();
  return state_.mouseConfigInfo ? device::overlaid(blank, *state_.mouseConfigInfo) : blank;
}

// Both parts are read and gated before the context changes, so the fallbacks are the values in
// force before the profile. A part that is missing is neither set nor sent.
void DeviceContext::loadCustomProfile(const Json& profile) {
  // A stored or imported file may hold anything: what the mouse cannot take keeps the current
  // value (or the model's default) instead of going out.
  std::optional<std::vector<MouseKey>> keys;
  if (auto read = readKeys(profile)) {
    auto gated = device::gateBindings(*read, state_.mouseKeys, device::OutOfRange::KeepFallback);
    logReplaced("bindings", gated.replaced);
    keys = std::move(gated.value);
  }
  std::optional<MouseConfig> config;
  if (auto read = readConfig(profile)) {
    // The DPI limits come from the context's DPI info, which loadModelDefaults replaces with the
    // model's own.
    auto gated = device::gateSettings(*read, currentSettings(), device::dpiRangeOf(state_.mouseDPIInfo),
                                      device::OutOfRange::KeepFallback);
    logReplaced("settings", gated.replaced);
    config = std::move(gated.value);
  }
  // Only the context is set here; the profile store is not written.
  if (config) setMouseConfigInfo(*config);
  if (keys) setMouseKeys(*keys);
  setDpiSyncData(true);
  // Without a mouse the profile still becomes current in the context, and just the sending is left
  // out.
  if (!connectedMouse_) return;
  auto device = connectedMouse_;
  // Each lambda owns a copy of its data and of the device pointer, so a later disconnectMouse()
  // does not take the device from it. Bindings are handed over before settings.
  if (keys) sendWithoutWaiting([device, k = *keys] { return device->setMouseKeys(k); });
  if (config) sendWithoutWaiting([device, c = *config] { return device->setMouseConfigData(c); });
}

}  // namespace kt::context
