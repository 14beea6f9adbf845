#include "context/device_context.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <charconv>

#include "base/console.h"

namespace kt::context {

int compareVersions(const std::string& a, const std::string& b) {
  auto parts = [](const std::string& text) {
    std::vector<std::optional<long long>> out;
    std::size_t start = 0;
    for (;;) {
      auto end = text.find('.', start);
      auto part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      long long value = 0;
      auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
      bool whole = ec == std::errc() && ptr == part.data() + part.size() && !part.empty();
      out.push_back(whole ? std::optional<long long>(value) : std::nullopt);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  };
  auto pa = parts(a), pb = parts(b);
  for (std::size_t i = 0; i < pa.size(); ++i) {
    // A part missing in b, or one that is not a number, decides nothing.
    if (i >= pb.size() || !pa[i] || !pb[i]) continue;
    if (*pa[i] < *pb[i]) return -1;
    if (*pa[i] > *pb[i]) return 1;
  }
  return 0;
}

std::shared_ptr<DeviceContext> DeviceContext::create(device::DeviceLink& link, KvStore& store,
                                                     const i18n::Translator& translator) {
  return std::shared_ptr<DeviceContext>(new DeviceContext(link, store, translator));
}

DeviceContext::DeviceContext(device::DeviceLink& link, KvStore& store, const i18n::Translator& translator)
    : link_(link), store_(store), translator_(translator), profile_(store), macro_(store) {
  profile_.setOnChange([this] { changed("profile"); });
  macro_.setOnChange([this] { changed("macro"); });
}

void DeviceContext::changed(const std::string& field) {
  pendingChanges_.insert(field);
  if (flushPosted_) return;
  flushPosted_ = true;
  std::weak_ptr<DeviceContext> weak = weak_from_this();
  asio::post(link_.io(), [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->flushPosted_ = false;
    auto fields = std::move(self->pendingChanges_);
    self->pendingChanges_.clear();
    if (self->onChanged_) self->onChanged_(fields);
  });
}

#define KT_SETTER(Name, field, Type)      \
  void DeviceContext::set##Name(Type value) { \
    state_.field = std::move(value);       \
    changed(#field);                       \
  }
KT_SETTER(DeviceStatus, deviceStatus, bool)
KT_SETTER(DeviceName, deviceName, std::string)
KT_SETTER(DeviceId, deviceId, std::string)
KT_SETTER(DeviceVersion, deviceVersion, std::string)
KT_SETTER(DongleVersion, dongleVersion, std::string)
KT_SETTER(MouseDpi, mouseDpi, int)
KT_SETTER(MouseReportRate, mouseReportRate, int)
KT_SETTER(MouseKeys, mouseKeys, std::vector<MouseKey>)
KT_SETTER(MouseConfigInfo, mouseConfigInfo, std::optional<MouseConfig>)
KT_SETTER(DpiSyncData, dpiSyncData, bool)
KT_SETTER(MouseLayout, mouseLayout, Json)
KT_SETTER(MouseDPIGroups, mouseDPIGroups, Json)
KT_SETTER(MouseDPIInfo, mouseDPIInfo, Json)
KT_SETTER(HasMacroType4, hasMacroType4, bool)
KT_SETTER(CurrentTab, currentTab, std::string)
KT_SETTER(SelKeyIndex, selKeyIndex, int)
KT_SETTER(ProfileIndex, profileIndex, int)
KT_SETTER(MatchMode, matchMode, bool)
KT_SETTER(MacroProfiles, macroProfiles, Json)
#undef KT_SETTER

void DeviceContext::setBattery(int level, int chargeFlag) {
  state_.battery = level;
  state_.chargeFlag = chargeFlag;
  changed("battery");
  changed("chargeFlag");
}

void DeviceContext::disconnectMouse() {
  setDeviceStatus(false);
  connectedMouse_.reset();
  changed("connectedMouse");
}

void DeviceContext::storeMouseKeys(const std::vector<MouseKey>& keys) {
  profile_.updateMouseKeys(static_cast<std::size_t>(std::max(state_.profileIndex, 0)), Json(keys));
}

void DeviceContext::storeMouseConfig(const MouseConfig& config) {
  profile_.updateMouseConfig(static_cast<std::size_t>(std::max(state_.profileIndex, 0)), Json(config));
}

void DeviceContext::sendWithoutWaiting(std::function<asio::awaitable<void>()> write) {
  asio::co_spawn(link_.io(), write(), [](std::exception_ptr error) {
    if (!error) return;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      logError(std::string("sending to the mouse failed: ") + e.what());
    }
  });
}

Json DeviceContext::toJson() const {
  static const std::set<std::string> all = {
      "deviceStatus", "connectedMouse", "deviceName",  "deviceId",      "deviceVersion", "dongleVersion",
      "connectMode",  "battery",        "chargeFlag",  "mouseStatus",   "mouseDpi",      "mouseReportRate",
      "mouseKeys",    "mouseConfigInfo", "dpiSyncData", "mouseLayout",  "mouseDPIGroups", "mouseDPIInfo",
      "hasMacroType4", "currentTab",    "selKeyIndex", "profileIndex",  "matchMode",     "macroProfiles",
      "profile",      "macro"};
  return toJson(all);
}

Json DeviceContext::toJson(const std::set<std::string>& fields) const {
  Json out = Json::object();
  const auto& s = state_;
  for (const auto& f : fields) {
    if (f == "deviceStatus") out[f] = s.deviceStatus;
    else if (f == "connectedMouse") out[f] = connectedMouse_ != nullptr;
    else if (f == "deviceName") out[f] = s.deviceName;
    else if (f == "deviceId") out[f] = s.deviceId;
    else if (f == "deviceVersion") out[f] = s.deviceVersion;
    else if (f == "dongleVersion") out[f] = s.dongleVersion;
    else if (f == "connectMode") out[f] = s.connectMode;
    else if (f == "battery") out[f] = s.battery;
    else if (f == "chargeFlag") out[f] = s.chargeFlag;
    else if (f == "mouseStatus") out[f] = s.mouseStatus;
    else if (f == "mouseDpi") out[f] = s.mouseDpi;
    else if (f == "mouseReportRate") out[f] = s.mouseReportRate;
    else if (f == "mouseKeys") out[f] = Json(s.mouseKeys);
    else if (f == "mouseConfigInfo") out[f] = s.mouseConfigInfo ? Json(*s.mouseConfigInfo) : Json(nullptr);
    else if (f == "dpiSyncData") out[f] = s.dpiSyncData;
    else if (f == "mouseLayout") out[f] = s.mouseLayout;
    else if (f == "mouseDPIGroups") out[f] = s.mouseDPIGroups;
    else if (f == "mouseDPIInfo") out[f] = s.mouseDPIInfo;
    else if (f == "hasMacroType4") out[f] = s.hasMacroType4;
    else if (f == "currentTab") out[f] = s.currentTab;
    else if (f == "selKeyIndex") out[f] = s.selKeyIndex;
    else if (f == "profileIndex") out[f] = s.profileIndex;
    else if (f == "matchMode") out[f] = s.matchMode;
    else if (f == "macroProfiles") out[f] = s.macroProfiles;
    else if (f == "profile") out[f] = profile_.profiles();
    else if (f == "macro") out[f] = macro_.macroList();
  }
  return out;
}

}  // namespace kt::context
