// Finding the mouse and filling the device context from it, the model file and the stores.
#include <algorithm>

#include "context/device_context.h"
#include "base/console.h"
#include "keys/binding_name.h"
#include "keys/key_tables.h"

namespace kt::context {

asio::awaitable<std::shared_ptr<device::MouseDevice>> DeviceContext::discoverMouse(
    std::vector<device::HidFilter> filters, std::string productName) {
  auto list = co_await link_.registry.devices(false, std::move(filters));
  std::optional<device::HidDeviceEntry> chosen;
  if (list.size() > 1) {
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.vendorId < b.vendorId; });
    if (productName.empty()) {
      chosen = list.front();
    } else {
      auto match = std::find_if(list.begin(), list.end(), [&](auto& e) { return e.productName == productName; });
      if (match != list.end()) chosen = *match;
    }
  } else if (list.size() == 1) {
    // With one device the name is not compared.
    chosen = list.front();
  }
  if (!chosen) co_return nullptr;
  co_return std::make_shared<device::MouseDevice>(device::CommandChannel(link_, chosen->address));
}

device::ModelDefaults DeviceContext::loadModelDefaults(device::MouseDevice& device) {
  auto defaults = device.loadDefaultConfig();
  if (!defaults) throw std::runtime_error("the model file of \"" + device.productName + "\" cannot be loaded");
  buttons_ = defaults->buttons;
  buttonRule_ = device::buttonRuleOf(*defaults);
  factoryBindings_ = defaults->keys;
  setMouseLayout(defaults->keysLayout);
  setMouseKeys(defaults->keys);
  setMouseDPIInfo(defaults->dpiConfig);
  setMouseReportRates(defaults->reportRates);
  setMouseDPIGroups(defaults->dpi);
  return *defaults;
}

namespace {

// The node of a device this user may not open, once its opening has ended; nothing when it
// opened (or failed otherwise: its commands then fail one by one, as for a mouse that went).
asio::awaitable<std::optional<std::string>> openRefusal(device::MouseDevice& device) {
  auto hid = device.api.getHID();
  if (!hid || !hid->bound()) co_return std::nullopt;
  co_await hid->open();
  const auto& platform = hid->hidDevice()->_device;
  const auto& failure = platform->openFailure();
  if (platform->opened() || !failure || failure->kind != device::HidFailure::AccessDenied) co_return std::nullopt;
  co_return failure->node.empty() ? hid->address : failure->node;
}

}  // namespace

asio::awaitable<bool> DeviceContext::connectMouse(std::vector<device::HidFilter> filters, std::string productName) {
  auto self = shared_from_this();
  auto device = co_await discoverMouse(std::move(filters), std::move(productName));
  if (!device) {
    logInfo("connectedMouse undefined, not find device!");
    co_return false;
  }
  // A mouse this user may not open is not connected: nothing of it can be read, so nothing
  // is shown as if it had been, and nothing is written.
  accessDenied_ = co_await openRefusal(*device);
  if (accessDenied_) {
    logInfo("this user may not open " + *accessDenied_ + ": the mouse is not connected");
    co_return false;
  }
  setDeviceStatus(true);
  linkFailures.clear();
  std::weak_ptr<DeviceContext> weak = weak_from_this();
  device->onLinkError = [weak](const std::string& operation, const device::LinkError& error) {
    if (auto self = weak.lock()) self->linkFailures.emplace_back(operation, error);
  };
  connectedMouse_ = device;
  changed("connectedMouse");
  loadModelDefaults(*device);
  co_await initAllMouseData(device);
  addDeviceListeners(*device);
  co_return true;
}

// Each listener holds the context weakly and does nothing once it is gone, or when the payload is
// of another report type. The values reach the context's state but are not stored in the profile.
void DeviceContext::addDeviceListeners(device::MouseDevice& device) {
  std::weak_ptr<DeviceContext> weak = weak_from_this();
  auto& listeners = device.onListeners();
  listeners.push_back({"statu", [weak](const device::NotificationPayload& p) {
                         auto self = weak.lock();
                         auto* r = std::get_if<device::StatuReport>(&p);
                         if (!self || !r) return;
                         self->setMouseDpi(r->dpi);
                         self->setMouseReportRate(r->reportRate);
                       }});
  listeners.push_back({"battery", [weak](const device::NotificationPayload& p) {
                         auto self = weak.lock();
                         auto* r = std::get_if<device::BatteryReport>(&p);
                         if (!self || !r) return;
                         self->setBattery(r->battery, r->charge_flag);
                       }});
  listeners.push_back({"mouse_status", [weak](const device::NotificationPayload& p) {
                         auto self = weak.lock();
                         auto* r = std::get_if<device::MouseStatusReport>(&p);
                         if (!self || !r) return;
                         logInfo("mouse_status " + std::to_string(r->mouse_status));
                         // This field is read-only in the table and has no setter, so the change
                         // has to be announced by hand.
                         self->state_.mouseStatus = r->mouse_status;
                         self->changed("mouseStatus");
                       }});
  listeners.push_back({"match", [](const device::NotificationPayload&) {}});
}

asio::awaitable<void> DeviceContext::initAllMouseData(std::shared_ptr<device::MouseDevice> device) {
  auto self = shared_from_this();
  held_ = {};

  // 1. The library of stored macro profiles; a damaged value is set aside, not fatal.
  Json macroProfiles;
  auto outcome = loadStoredJson(store_, "mouse_macro", [&](Json j) { macroProfiles = std::move(j); });
  if (outcome == LoadOutcome::Stored) setMacroProfiles(std::move(macroProfiles));
  if (outcome == LoadOutcome::Damaged) {
    // Kept aside already: an empty list takes its place, so the next connection neither finds
    // it again nor keeps another copy.
    store_.set("mouse_macro", "[]");
    damagedStoreKeys.push_back("mouse_macro");
  }

  // 2, 3. The stores of this product; changes land in the profile the store marks active. A
  // list without one (or an empty list) is used as it is: changes then go to position 0,
  // which an empty list refuses quietly.
  const std::string name = device->productName;
  setDeviceId(name);
  const bool profilesWereStored = profile_.initProfiles(name);
  if (profile_.lastLoadOutcome() == LoadOutcome::Damaged) damagedStoreKeys.push_back(profile_.storageKey());
  setProfileIndex(static_cast<int>(profile_.activeProfilePosition().value_or(0)));
  const MacroList macros = macro_.initMacro(name);  // a copy: the library may change while the mouse answers
  if (macro_.lastLoadOutcome() == LoadOutcome::Damaged) damagedStoreKeys.push_back(macro_.storageKey());
  setDeviceName(name);
  joinSharing(name);
  // What the active profile held before the mouse's bindings and settings go into it below:
  // compared with them at the end, and kept in the history when they differ.
  profileOverwritten.reset();
  std::optional<std::size_t> comparedPosition;
  std::optional<HistoryEntry> storedBefore;
  std::optional<Profile> profileBefore;
  if (profilesWereStored) {
    comparedPosition = profile_.activeProfilePosition();
    if (comparedPosition) {
      profileBefore = profile_.profiles()[*comparedPosition];
      storedBefore = historySnapshot(kHistoryMouseDiffered, profileBefore->nameText());
    }
  }
  std::optional<std::vector<MouseKey>> readKeys;
  std::optional<MouseConfig> readConfig;

  // 4, 5. Connection mode and firmware version.
  state_.connectMode = device->getConnectMode();
  changed("connectMode");
  auto version = co_await device->getVersionInfo();
  logInfo("version_info " + version.version);
  setDeviceVersion(version.version);
  setDongleVersion(version.version);

  // 6. Battery; a level of 0 (or no report at all) leaves the values alone.
  auto battery = co_await device->getBatteryInfo();
  if (battery && battery->battery_value > 0) { setBattery(battery->battery_value, battery->charge_flag); }

  // 7. Play mode 4 exists from firmware 2.0.0 on.
  setHasMacroType4(compareVersions(version.version, "2.0.0") >= 0);

  // 8, 9. Bindings: the mouse's own, named, merged over the model's factory bindings.
  auto defaults = device->loadDefaultConfig();
  if (!defaults) throw std::runtime_error("the model file of \"" + name + "\" cannot be loaded");
  auto read = co_await device->getMouseKeys();
  if (read) {
    keys::Translate translate = [this](std::string_view key) { return translator_.t(key); };
    auto systemList = keys::systemFunctionList(translate);
    std::vector<std::string> macroNames;
    for (const auto& m : macros) macroNames.push_back(m.name);
    std::vector<MouseKey> merged;
    for (std::size_t p = 0; p < defaults->keys.size(); ++p) {
      MouseKey result = defaults->keys[p];
      if (p < read->size()) {
        const auto& r = (*read)[p];
        int type = static_cast<int>(r.type.value_or(0));
        if (type != 0 && type != 255) {
          int c1 = static_cast<int>(r.code1.value_or(0)), c2 = static_cast<int>(r.code2.value_or(0)),
              c3 = static_cast<int>(r.code3.value_or(0));
          std::string keyName = keys::bindingName(systemList, type, c1, c2, c3, translate);
          if (type == 112 && !macroNames.empty() && static_cast<std::size_t>(c1) < macroNames.size())
            keyName = macroNames[static_cast<std::size_t>(c1)];
          result.keyName = keyName;
          result.type = r.type;
          result.code1 = r.code1;
          result.code2 = r.code2;
          result.code3 = r.code3;
        }
      }
      merged.push_back(std::move(result));
    }
    held_.keys = merged;
    readKeys = merged;
    setMouseKeys(merged);
    storeMouseKeys(merged);
  }

  // 10. Settings, when the mouse gave a plausible record.
  auto config = co_await device->getMouseConfigInfo();
  if (config) {
    auto dpi1 = config->dpi1_value.value_or(0);
    if (dpi1 > 0 && dpi1 < 65000) {
      setDpiSyncData(true);
      setMouseDpi(static_cast<int>(config->dpi_index.value_or(0)));
      setMouseReportRate(static_cast<int>(config->report_rate.value_or(0)));
      held_.settings = *config;
      readConfig = *config;
      setMouseConfigInfo(*config);
      storeMouseConfig(*config);
    }
  }

  // 11. The profile's earlier content, when the mouse's differed from it.
  if (storedBefore && profileBefore)
    keepOverwrittenProfile(*comparedPosition, *profileBefore, std::move(*storedBefore), readKeys, readConfig);
}

void DeviceContext::keepOverwrittenProfile(std::size_t position, const Profile& before, HistoryEntry entry,
                                           const std::optional<std::vector<MouseKey>>& keys,
                                           const std::optional<MouseConfig>& config) {
  auto difference = compareWithProfile(position, before, keys, config);
  if (difference.empty()) return;
  // Restoring the entry puts the profile's version on the mouse.
  if (before.mouseKeys) entry.mouseKeys = *before.mouseKeys;
  if (before.defaultConfig) entry.mouseConfig = before.defaultConfig;
  history_.keep(profile_.productName(), std::move(entry));
  profileOverwritten = std::move(difference);
  changed("profile");
}

}  // namespace kt::context
