// The one road of a change to the mouse: the write gate, the context and the active profile,
// then the mouse's queue. Writes, resets and loading a stored or imported profile.
#include <boost/asio/co_spawn.hpp>
#include <algorithm>

#include "context/device_context.h"
#include "context/mouse_news.h"
#include "base/console.h"
#include "model/write_gate.h"

namespace kt::context {

namespace {

// The profile's bindings when it has a readable record for each button or more.
std::optional<std::vector<MouseKey>> readKeys(const Profile& profile, const device::ButtonRule& buttons) {
  // An absent list has two causes, told apart by the profile's source: no bindings at all, which
  // passes silently, or a member that could not be read, which is logged.
  if (!profile.mouseKeys) {
    if (profile.source.contains("mouseKeys"))
      logWarn("the profile's bindings cannot be read: they are not a list of records");
    return std::nullopt;
  }
  // A short list counts as no bindings: with a button count of 6, five records give nothing, while
  // six or seven are returned whole.
  if (profile.mouseKeys->size() < buttons.count) return std::nullopt;
  return profile.mouseKeys;
}

// An empty result covers both a profile without settings and one whose settings are unreadable;
// only the second is logged, and callers then leave the settings alone.
std::optional<MouseConfig> readConfig(const Profile& profile) {
  if (!profile.defaultConfig && profile.source.contains("defaultConfig"))
    logWarn("the profile's settings cannot be read: they are not a record");
  return profile.defaultConfig;
}

void logReplaced(const std::string& what, const std::vector<std::string>& replaced) {
  if (replaced.empty()) return;
  std::string names;
  for (const auto& r : replaced) names += (names.empty() ? "" : ", ") + r;
  logWarn("the profile's " + what + " the mouse cannot take kept their current values: " + names);
}

}  // namespace

// The built-in record overlaid with the model's own defaults. Without a mouse, or when its model
// file gave nothing, the built-in record stands alone, so the gate still gets a full set to fall
// back on.
MouseConfig DeviceContext::modelSettings() const {
  const auto blank = device::builtinMouseConfig();
  if (!connectedMouse_) return blank;
  const auto& model = connectedMouse_->model();
  return model ? device::overlaid(blank, model->config) : blank;
}

device::SettingsLimits DeviceContext::settingsLimits() const {
  return device::settingsLimitsOf(state_.mouseDPIInfo, state_.mouseReportRates);
}

// A dry run that needs no connection: the model's own values serve as both current and default
// settings, and the result is dropped. Only the gate's exception on a refused value matters to the
// caller.
void DeviceContext::checkSettings(const MouseConfig& wanted, const device::ModelDefaults& model) {
  const auto settings = device::overlaid(device::builtinMouseConfig(), model.config);
  (void)device::gateSettings(wanted, settings, settings, device::settingsLimitsOf(model.dpiConfig, model.reportRates),
                             device::OutOfRange::Refuse);
}

// Overlaying the built-in record means callers get a usable record even before the context has
// read any settings.
MouseConfig DeviceContext::currentSettings() const {
  const auto blank = device::builtinMouseConfig();
  return state_.mouseConfigInfo ? device::overlaid(blank, *state_.mouseConfigInfo) : blank;
}

// Spawns one coroutine per frame and returns at once. The operation handed back finishes a single
// time, after the last frame has ended, with the first error or with none.
DeviceContext::Written DeviceContext::send(std::vector<FrameWrite> writes) {
  auto done = std::make_shared<device::PendingOperation>();
  auto device = connectedMouse_;
  // With nothing to send the operation is finished here, since no completion handler would ever do
  // it and a waiter would hang. A profile with neither part readable comes this way.
  if (!device || writes.empty()) {
    done->finish(nullptr);
    return done;
  }
  // Shared by the handlers of one call. If the first of two frames fails, left goes from 2 to 1
  // and first keeps the error; the second frame's success brings left to 0 and the waiter gets
  // that error.
  struct Progress {
    std::size_t left;
    std::exception_ptr first;
  };
  auto progress = std::make_shared<Progress>(Progress{writes.size(), nullptr});
  // Held weakly so that a pending write does not keep the context alive; the device, in contrast,
  // is held strongly.
  std::weak_ptr<DeviceContext> weak = weak_from_this();
  for (auto& frame : writes) {
    // The function goes to co_spawn whole: the device it holds lives as long as the write
    // does, even when the context lets go of the device meanwhile. Spawned in order, the
    // frames are queued in order.
    auto run = [device, write = std::move(frame.write), operation = frame.operation]() -> asio::awaitable<void> {
      // A link error comes back as a value. Throwing it, with the frame's operation name, lets the
      // handler below treat it like any other exception.
      auto result = co_await write(*device);
      if (!result) throw device::LinkFailed(operation, result.error());
    };
    asio::co_spawn(link_.io(), std::move(run),
                   [done, progress, weak, device, lands = std::move(frame.lands)](std::exception_ptr error) {
                     if (error) {
                       try {
                         // Rethrowing is how the message is got out of an exception_ptr. Later
                         // failures are logged too, but only the first reaches the waiter.
                         std::rethrow_exception(error);
                       } catch (const std::exception& e) {
                         logError(std::string("sending to the mouse failed: ") + e.what());
                       }
                       if (!progress->first) progress->first = error;
                     }
                     // Only while the context still has this mouse: another one holds other values.
                     if (auto self = weak.lock(); self && self->connectedMouse_ == device) self->landed(lands, !error);
                     // Counted down after landed, so the held values and the state are settled
                     // before the operation finishes, and outside the check above, so it finishes
                     // even when the context is gone.
                     if (--progress->left == 0) done->finish(progress->first);
                   });
  }
  return done;
}

// Settles one frame. held_ keeps the values the mouse last accepted: success moves it forward,
// failure takes the context's state back to it.
void DeviceContext::landed(const Held& lands, bool answered) {
  if (answered) {
    // What the mouse holds now differs from what it held: news for the service.
    MouseNews news{profile_.productName(), "settings", {}, {}, {}};
    // The comparison has to come before held_ is overwritten below. With nothing held yet every
    // field counts as changed; writing the same values again yields no news.
    if (lands.settings && lands.settings != held_.settings)
      for (const auto name : MouseConfig::fieldNames())
        if (!held_.settings || *held_.settings->field(name) != *lands.settings->field(name))
          news.changed.emplace_back(name);
    if (lands.keys && lands.keys != held_.keys) news.changed.emplace_back("bindings");
    if (lands.settings) held_.settings = lands.settings;
    if (lands.keys) held_.keys = lands.keys;
    if (!news.changed.empty()) tellMouseNews(news);
    return;
  }
  // Roll back only while the state still equals what this frame carried. If A is sent, then B, and
  // A fails, the state is already B and stays, because B's own frame decides about it.
  if (lands.settings && held_.settings && state_.mouseConfigInfo == lands.settings) {
    setMouseConfigInfo(*held_.settings);
    setDpiSyncData(true);  // the DPI view takes its stages from the record again
  }
  if (lands.keys && held_.keys && state_.mouseKeys == *lands.keys) setMouseKeys(*held_.keys);
}

// Takes effect before the mouse has answered, so the list must already be gated or come from the
// model's defaults.
void DeviceContext::commitBindings(const std::vector<MouseKey>& keys) {
  setMouseKeys(keys);
  storeMouseKeys(keys);
}

void DeviceContext::commitSettings(const MouseConfig& config) {
  setMouseConfigInfo(config);
  storeMouseConfig(config);
}

namespace {

// The returned function owns its list, because it runs later from the io context, when the
// caller's vector is gone.
DeviceContext::DeviceWrite bindingsWrite(std::vector<MouseKey> keys) {
  return [keys = std::move(keys)](device::MouseDevice& d) { return d.setMouseKeys(keys); };
}

DeviceContext::DeviceWrite settingsWrite(MouseConfig config) {
  return [config = std::move(config)](device::MouseDevice& d) { return d.setMouseConfigData(config); };
}

DeviceContext::DeviceWrite resetKeysWrite() {
  return [](device::MouseDevice& d) { return d.resetAllMouseKeys(); };
}

}  // namespace

// The gate throws before anything is committed, so a refused list leaves the context, the profile
// and the mouse as they were.
DeviceContext::Written DeviceContext::writeBindings(std::vector<MouseKey> keys) {
  keys = device::gateBindings(keys, state_.mouseKeys, device::OutOfRange::Refuse, buttonRule_).value;
  commitBindings(keys);
  return send({{"setMouseKeys", bindingsWrite(keys), {std::nullopt, keys}}});
}

DeviceContext::Written DeviceContext::writeSettings(MouseConfig config) {
  auto gated =
      device::gateSettings(config, currentSettings(), modelSettings(), settingsLimits(), device::OutOfRange::Refuse);
  lastRepairs_ = std::move(gated.repaired);
  config = std::move(gated.value);
  // Commit the gated record, the same one the frame carries: landed compares the two to decide
  // whether a failure may be rolled back.
  commitSettings(config);
  return send({{"setMouseConfigData", settingsWrite(config), {config, std::nullopt}}});
}

const device::ModelDefaults& DeviceContext::connectedModel() {
  if (!connectedMouse_) throw std::logic_error("no mouse is connected, so its model's defaults are unknown");
  const auto& defaults = connectedMouse_->model();
  if (!defaults)
    throw std::runtime_error("the model file of \"" + connectedMouse_->productName + "\" cannot be loaded");
  return *defaults;
}

// Only the name, type and three codes come from the factory record; the button's other fields keep
// their current values. The whole list then goes through writeBindings, gate included.
DeviceContext::Written DeviceContext::resetBinding(int position) {
  const auto& defaults = connectedModel();
  auto p = static_cast<std::size_t>(position);
  // The sign is tested first because a negative position turns into a huge unsigned one. Both
  // lists are checked, as both are indexed below.
  if (position < 0 || p >= state_.mouseKeys.size() || p >= defaults.keys.size())
    throw std::out_of_range("there is no button at position " + std::to_string(position));
  MouseKey replacement = state_.mouseKeys[p];
  const MouseKey& factory = defaults.keys[p];
  replacement.keyName = factory.keyName;
  replacement.type = factory.type;
  replacement.code1 = factory.code1;
  replacement.code2 = factory.code2;
  replacement.code3 = factory.code3;
  auto keys = state_.mouseKeys;
  for (auto& k : keys)
    if (k.index == position) k = replacement;
  return writeBindings(std::move(keys));
}

DeviceContext::Written DeviceContext::resetAllBindings() {
  const auto& defaults = connectedModel();
  // Kept after the model lookup, so a failed lookup adds no entry, and before the commit, so the
  // entry holds the bindings about to be lost.
  keepHistory(kHistoryResetAllBindings);
  logInfo("resetAllMouseKeys " + Json(defaults.keys).dump());
  commitBindings(defaults.keys);
  return send({{"resetAllMouseKeys", resetKeysWrite(), {std::nullopt, defaults.keys}}});
}

DeviceContext::Written DeviceContext::restoreFactorySettings() {
  if (!connectedMouse_) throw std::logic_error("no mouse is connected, so its model's defaults are unknown");
  keepHistory(kHistoryFactoryReset);
  // Resets layout, bindings, DPI range and stages from the model file, and gives its defaults.
  auto defaults = loadModelDefaults(*connectedMouse_);
  // Every field of the model's settings, with the stage count standing in for dpi_flag.
  MouseConfig config;
  for (auto name : MouseConfig::fieldNames()) *config.field(name) = *defaults.config.field(name);
  // Has to follow the loop, which would otherwise overwrite it: with a dpi_count of 5, dpi_flag
  // ends as 5 whatever the model's record says.
  config.dpi_flag = defaults.config.dpi_count;
  config =
      device::gateSettings(config, currentSettings(), modelSettings(), settingsLimits(), device::OutOfRange::Refuse)
          .value;
  setDpiSyncData(true);
  commitSettings(config);
  commitBindings(defaults.keys);
  // Two frames with separate records, so if one fails only its half is rolled back.
  return send({{"setMouseConfigData", settingsWrite(config), {config, std::nullopt}},
               {"resetAllMouseKeys", resetKeysWrite(), {std::nullopt, defaults.keys}}});
}

// Tries the profile against the gate without changing anything and returns the first refusal.
// Settings are tried before bindings, so a profile bad in both reports the settings.
std::optional<device::WriteRefused> DeviceContext::refusedProfileValue(const Profile& profile) const {
  try {
    if (auto config = readConfig(profile))
      device::gateSettings(*config, MouseConfig{}, MouseConfig{}, settingsLimits(), device::OutOfRange::Refuse);
    if (auto keys = readKeys(profile, buttonRule_))
      device::gateBindings(*keys, {}, device::OutOfRange::Refuse, buttonRule_);
  } catch (const device::WriteRefused& refused) { return refused; }
  return std::nullopt;
}

DeviceContext::Written DeviceContext::loadCustomProfile(const Profile& profile) {
  // A stored or imported file may hold anything: what the mouse cannot take keeps the current
  // value (or the model's default) instead of going out.
  std::optional<std::vector<MouseKey>> keys;
  if (auto read = readKeys(profile, buttonRule_)) {
    auto gated = device::gateBindings(*read, state_.mouseKeys, device::OutOfRange::KeepFallback, buttonRule_);
    logReplaced("bindings", gated.replaced);
    keys = std::move(gated.value);
  }
  std::optional<MouseConfig> config;
  if (auto read = readConfig(profile)) {
    auto gated = device::gateSettings(*read, currentSettings(), modelSettings(), settingsLimits(),
                                      device::OutOfRange::KeepFallback);
    logReplaced("settings", gated.replaced);
    config = std::move(gated.value);
  }
  // The profile's records are its own already: the context takes them, the store keeps them.
  if (config) setMouseConfigInfo(*config);
  if (keys) setMouseKeys(*keys);
  setDpiSyncData(true);
  std::vector<FrameWrite> writes;
  // A part that could not be read sends no frame, and the mouse keeps what it has there.
  if (keys) writes.push_back({"setMouseKeys", bindingsWrite(*keys), {std::nullopt, keys}});
  if (config) writes.push_back({"setMouseConfigData", settingsWrite(*config), {config, std::nullopt}});
  return send(std::move(writes));
}

}  // namespace kt::context
