/*
 * Classifies HID devices by the collections they declare, gives each device object an address,
 * caches an entry under it and passes incoming reports to readers. A listing runs from the
 * service's granted devices through selectMouseInterfaces into registerDevice; when nothing
 * passes, or on force, a grant request and a second listing come in between. Routing needs the
 * cached entry first: installReportRouter looks the address up and subscribes route, which feeds
 * either a waiting reader or the buffer of that address.
 */
#include "hid/hid_registry.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "base/console.h"

namespace kt::device {

nlohmann::ordered_json toJson(const HidDeviceEntry& entry) {
  return {{"vendorId", entry.vendorId},
          {"productId", entry.productId},
          {"productName", entry.productName},
          {"address", entry.address}};
}

std::string normalizeProductName(const std::string& name) {
  return name.find("USB DONGLE") != std::string::npos ? "USB DONGLE" : name;
}

namespace {

// Generic Desktop needs an exact usage, so page 1 with usage 2 is a mouse. On the Button and
// Keyboard pages the page alone decides; Gamepad and Joystick match nowhere else than on Generic
// Desktop.
bool usageMatches(DeviceType type, const HidCollectionInfo& c) {
  if (c.usagePage == HidUsagePage::GENERIC_DESKTOP) {
    switch (type) {
      case DeviceType::Mouse: return c.usage == HidUsage::MOUSE;
      case DeviceType::Keyboard: return c.usage == HidUsage::KEYBOARD;
      case DeviceType::Gamepad: return c.usage == HidUsage::GAMEPAD;
      case DeviceType::Joystick: return c.usage == HidUsage::JOYSTICK;
      default: return false;
    }
  }
  if (type == DeviceType::Mouse) return c.usagePage == HidUsagePage::BUTTON;
  if (type == DeviceType::Keyboard) return c.usagePage == HidUsagePage::KEYBOARD;
  return false;
}

}  // namespace

DeviceType getDeviceType(int vendorId, const std::string& productName,
                         const std::optional<std::vector<HidCollectionInfo>>& collections) {
  if (!collections) {
    logInfo("设备 " + productName + " 没有 collections 属性");
    return DeviceType::Unknown;
  }
  // The first matching type wins, so a device with both a keyboard and a mouse collection counts
  // as Mouse. An empty collection list matches nothing and ends as Unknown.
  for (auto type : {DeviceType::Mouse, DeviceType::Keyboard, DeviceType::Gamepad, DeviceType::Joystick}) {
    bool byUsage =
        std::any_of(collections->begin(), collections->end(), [&](auto& c) { return usageMatches(type, c); });
    bool byVendor = deviceFacts().vendorCountsAs(type, vendorId) &&
                    std::any_of(collections->begin(), collections->end(),
                                [](auto& c) { return c.usagePage >= HidUsagePage::VENDOR_DEFINED_START; });
    if (byUsage || byVendor) return type;
  }
  return DeviceType::Unknown;
}

bool selectMouseInterfaces(int vendorId, const std::string& productName,
                           const std::optional<std::vector<HidCollectionInfo>>& collections) {
  // Missing collections classify as Unknown and leave here, so the dereference below needs no
  // check. The mouse match and the configuration match may come from different collections.
  if (getDeviceType(vendorId, productName, collections) != DeviceType::Mouse) return false;
  return std::any_of(collections->begin(), collections->end(),
                     [](auto& c) { return c.usagePage == kConfigUsagePage && c.usage == kConfigUsage; });
}

HidRegistry::HidRegistry(HidService& service) : service_(service) {}

DeviceType HidRegistry::getDeviceType(const HidDevice& device) const {
  // The qualifier is needed: the bare name would find this member instead of the free function.
  return device::getDeviceType(device.vendorId(), device.productName(), device.collections());
}

std::string HidRegistry::newDeviceAddress() {
  // A random (version 4) UUID in its text form.
  static std::mt19937_64 generator{std::random_device{}()};
  std::uint64_t hi = generator(), lo = generator();
  // Bits 12 to 15 become 4, so the third group starts with 4. In lo the top two bits become 10, so
  // the fourth group starts with 8, 9, a or b.
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
  // 32 hex digits, 4 hyphens and the terminating null make 37.
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}

HidDeviceEntry HidRegistry::registerDevice(const HidDevicePtr& device) {
  // The address lives on the device object, so registering the same object again keeps its address
  // and just refreshes its cache entry. Only an object without an address gets a new one.
  if (device->address.empty()) device->address = newDeviceAddress();
  HidDeviceEntry entry;
  entry._device = device;
  entry.vendorId = device->vendorId();
  entry.productId = device->productId();
  entry.address = device->address;
  entry.productName = normalizeProductName(device->productName());
  hidCache_[entry.address] = entry;
  return entry;
}

asio::awaitable<HidDevicePtr> HidRegistry::requestDevice(std::vector<HidFilter> filters) {
  auto granted = co_await service_.requestDevice(std::move(filters), chooser_);
  for (auto& device : granted) registerDevice(device);
  // The sort is stable, so devices of equal vendor id stay in the order the chooser returned them.
  std::stable_sort(granted.begin(), granted.end(), [](auto& a, auto& b) { return a->vendorId() < b->vendorId(); });
  co_return granted.empty() ? nullptr : granted.front();
}

asio::awaitable<std::vector<HidDevicePtr>> HidRegistry::getFilteredDevices() {
  std::vector<HidDevicePtr> granted;
  try {
    granted = co_await service_.getDevices();
  } catch (const HidError& e) {
    // The failure becomes an empty list, which devices() cannot tell from having no grants and
    // answers with a request.
    logWarn(std::string("listing HID devices failed: ") + e.what());
    co_return std::vector<HidDevicePtr>{};
  }
  std::vector<HidDevicePtr> out;
  for (auto& device : granted)
    if (selectMouseInterfaces(device->vendorId(), device->productName(), device->collections())) out.push_back(device);
  co_return out;
}

asio::awaitable<std::vector<HidDeviceEntry>> HidRegistry::devices(bool force, std::vector<HidFilter> filters) {
  auto list = co_await getFilteredDevices();
  if (list.empty() || force) {
    bool requested = true;
    try {
      co_await requestDevice(std::move(filters));
    } catch (const HidError&) { requested = false; }
    // A refused request gives an empty result, even under force with devices already granted.
    // Otherwise the listing is repeated, because the first one predates the new grants.
    if (!requested) co_return std::vector<HidDeviceEntry>{};
    list = co_await getFilteredDevices();
  }
  std::vector<HidDeviceEntry> entries;
  for (auto& device : list) entries.push_back(registerDevice(device));
  co_return entries;
}

void HidRegistry::installReportRouter(const std::string& address) {
  // A second subscription would route every report twice, using up two readers or buffering it
  // twice.
  if (routers_.count(address)) return;
  auto entry = hidCache_.find(address);
  if (entry == hidCache_.end()) return;
  routers_[address] =
      entry->second._device->subscribeInput([this, address](const Bytes& report) { route(address, report); });
}

void HidRegistry::route(const std::string& address, const Bytes& report) {
  auto& readers = pendingReaders[address];
  if (!readers.empty()) {
    // The reader leaves the queue before it runs, since it may queue another read for this
    // address, which must wait for the next report. A report given to a reader is not buffered.
    auto reader = std::move(readers.front());
    readers.pop_front();
    reader(report);
    return;
  }
  auto& buffer = inputReportBuffer[address];
  auto now = nowMs();
  // With 64 older reports stored, a 65th pushes out the oldest, while 70 reports of one
  // millisecond all stay.
  buffer.push_back({now, report});
  // Bound the buffer, but never drop a report of the current millisecond: the next read keeps those.
  while (buffer.size() > kMaxBufferedReports && buffer.front().currTime < now) buffer.pop_front();
}

}  // namespace kt::device
