// The shared state of a device page: the connected device object, everything read from the
// mouse, the model's defaults, the user's selection state and the two stores. Views read it
// and change it through its setters; every change is announced once per loop turn.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "context/kv_store.h"
#include "context/macro_store.h"
#include "context/profile_store.h"
#include "device/command_channel.h"
#include "device/mouse_device.h"
#include "i18n/translator.h"

namespace kt::context {

namespace asio = boost::asio;
using device::MouseConfig;
using device::MouseKey;

// -1, 0 or 1: dotted version texts compared part by part as numbers.
int compareVersions(const std::string& a, const std::string& b);

// What the connected mouse and the model say, as the views read it.
struct DeviceState {
  bool deviceStatus = false;
  std::string deviceName;
  std::string deviceId;
  std::string deviceVersion = "1.0.1";
  std::string dongleVersion = "1.0.1";
  std::string connectMode = "USB";
  int battery = 0;
  int chargeFlag = 0;
  int mouseStatus = 0;
  int mouseDpi = 0;
  int mouseReportRate = 0;
  std::vector<MouseKey> mouseKeys;
  std::optional<MouseConfig> mouseConfigInfo;
  bool dpiSyncData = true;
  Json mouseLayout = Json::array();
  Json mouseDPIGroups = Json::array();
  Json mouseDPIInfo = {{"min", 200}, {"max", 12000}, {"defaultCount", 6}, {"defaultSelected", 2},
                       {"sliderMarks", {200, 400, 600, 800, 1000, 12000}}};
  bool hasMacroType4 = false;
  std::string currentTab = "home";
  int selKeyIndex = -1;
  int profileIndex = 0;
  bool matchMode = false;
  Json macroProfiles = Json::array();
};

class DeviceContext : public std::enable_shared_from_this<DeviceContext> {
 public:
  // `translator` names bindings read from the mouse; it must outlive the context.
  static std::shared_ptr<DeviceContext> create(device::DeviceLink& link, KvStore& store,
                                               const i18n::Translator& translator);

  const DeviceState& state() const { return state_; }
  const std::shared_ptr<device::MouseDevice>& connectedMouse() const { return connectedMouse_; }
  ProfileStore& profile() { return profile_; }
  const ProfileStore& profile() const { return profile_; }
  MacroStore& macro() { return macro_; }
  const MacroStore& macro() const { return macro_; }

  // Receives the names of the fields changed during one loop turn (stores included, as
  // "profile" and "macro"), once, on the next turn.
  void setOnChanged(std::function<void(const std::set<std::string>&)> onChanged) { onChanged_ = std::move(onChanged); }

  // Store keys whose stored value was damaged and set aside while connecting (key +
  // ".corrupt" holds it); the caller tells the user once and may clear the list.
  std::vector<std::string> damagedStoreKeys;

  // Commands of the connected device that got no answer since `connectMouse` began, with
  // the operation's name and why (the operations themselves go on with what they have).
  std::vector<std::pair<std::string, device::LinkError>> linkFailures;

  // Setters of the fields that have one.
  void setDeviceStatus(bool value);
  void setDeviceName(std::string value);
  void setDeviceId(std::string value);
  void setDeviceVersion(std::string value);
  void setDongleVersion(std::string value);
  void setMouseDpi(int value);
  void setMouseReportRate(int value);
  void setMouseKeys(std::vector<MouseKey> value);
  void setMouseConfigInfo(std::optional<MouseConfig> value);
  void setDpiSyncData(bool value);
  void setMouseLayout(Json value);
  void setMouseDPIGroups(Json value);
  void setMouseDPIInfo(Json value);
  void setHasMacroType4(bool value);
  void setCurrentTab(std::string value);
  void setSelKeyIndex(int value);
  void setProfileIndex(int value);
  void setMatchMode(bool value);
  void setMacroProfiles(Json value);

  // Finds the device (filters as for the registry's listing; product name as the page
  // gives it) and runs the whole connect sequence. False when no device was found.
  asio::awaitable<bool> connectMouse(std::vector<device::HidFilter> filters, std::string productName = {});
  asio::awaitable<void> initAllMouseData(std::shared_ptr<device::MouseDevice> device);
  asio::awaitable<void> resetSingleKey(std::shared_ptr<device::MouseDevice> device, int position);
  asio::awaitable<void> resetAllMouseKeys(std::shared_ptr<device::MouseDevice> device);
  asio::awaitable<void> restoreFactorySettings(std::shared_ptr<device::MouseDevice> device);
  // Makes the profile's settings and bindings current and queues them for the mouse. A
  // profile from a file may lack either part or hold values out of range: what is missing
  // is not sent, and every value is brought into its field's range first.
  void loadCustomProfile(const Json& profile);
  void disconnectMouse();

  // The state as the views receive it: every field, or only those named.
  Json toJson() const;
  Json toJson(const std::set<std::string>& fields) const;

 private:
  DeviceContext(device::DeviceLink& link, KvStore& store, const i18n::Translator& translator);
  void changed(const std::string& field);
  // Battery and charging have no public setter: only the mouse reports them.
  void setBattery(int level, int chargeFlag);
  asio::awaitable<std::shared_ptr<device::MouseDevice>> discoverMouse(std::vector<device::HidFilter> filters,
                                                                      std::string productName);
  device::ModelDefaults loadModelDefaults(device::MouseDevice& device);
  void addDeviceListeners(device::MouseDevice& device);
  void storeMouseKeys(const std::vector<MouseKey>& keys);
  void storeMouseConfig(const MouseConfig& config);
  // Queues a write on the device without waiting for it; the channel keeps the order.
  void sendWithoutWaiting(std::function<asio::awaitable<void>()> write);

  device::DeviceLink& link_;
  KvStore& store_;
  const i18n::Translator& translator_;
  DeviceState state_;
  std::shared_ptr<device::MouseDevice> connectedMouse_;
  ProfileStore profile_;
  MacroStore macro_;
  std::set<std::string> pendingChanges_;
  bool flushPosted_ = false;
  std::function<void(const std::set<std::string>&)> onChanged_;
};

}  // namespace kt::context
