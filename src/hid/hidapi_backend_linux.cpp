#include "hid/hidapi_backend.h"

#include <fcntl.h>
#include <hidapi.h>
#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/post.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "base/console.h"
#include "base/utf8.h"

namespace kt::device {

static_assert(sizeof(wchar_t) == 4, "hidapi's wide strings are taken to be UTF-32, as on Linux");

namespace {

// Report id plus up to 64 data bytes: the largest report of a full-speed device.
constexpr std::size_t kReportBufferSize = 65;
// How long the reader waits for input before it looks at its stop flag again; this bounds
// how long destroying a connection takes.
constexpr int kReadSliceMs = 100;

// hidapi's init/exit pair is process-wide: the first user initialises, the last one exits.
// Connections hold a reference too, since they may outlive the backend that opened them.
struct HidapiLibrary {
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static int& users() {
    static int n = 0;
    return n;
  }
  HidapiLibrary() {
    std::lock_guard lock(mutex());
    if (users() == 0 && hid_init() != 0) throw HidError("cannot initialise hidapi: " + wideToUtf8(hid_error(nullptr)));
    ++users();
  }
  ~HidapiLibrary() {
    std::lock_guard lock(mutex());
    if (--users() == 0) hid_exit();
  }
  HidapiLibrary(const HidapiLibrary&) = delete;
  HidapiLibrary& operator=(const HidapiLibrary&) = delete;
};

std::string hidapiText(const wchar_t* text) {
  auto utf8 = wideToUtf8(text);
  return utf8.empty() ? std::string("unknown hidapi error") : utf8;
}

// The hidraw node's report descriptor as the kernel exposes it in sysfs, or nothing when
// `path` is not a hidraw node or the file cannot be read.
std::optional<Bytes> readReportDescriptor(const std::string& path) {
  auto slash = path.rfind('/');
  std::string node = slash == std::string::npos ? path : path.substr(slash + 1);
  if (node.rfind("hidraw", 0) != 0) return std::nullopt;
  std::ifstream file("/sys/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);
  if (!file) return std::nullopt;
  Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad() || bytes.empty()) return std::nullopt;
  return bytes;
}

class HidapiConnection : public HidConnection {
 public:
  HidapiConnection(asio::io_context& io, std::shared_ptr<HidapiLibrary> library, hid_device* device, std::string path,
                   int readyFd, bool usesReportIds, HidInputCallback onInput)
      : io_(io),
        library_(std::move(library)),
        device_(device),
        path_(std::move(path)),
        readyFd_(readyFd),
        usesReportIds_(usesReportIds),
        delivery_(std::make_shared<Delivery>(Delivery{true, std::move(onInput)})) {
    try {
      reader_ = std::thread([this] { readLoop(); });
    } catch (const std::system_error& e) {
      closeDevice();
      throw HidError("cannot start the reader of " + path_ + ": " + e.what());
    }
  }

  ~HidapiConnection() override {
    delivery_->alive = false;
    delivery_->onInput = nullptr;
    stop_ = true;
    reader_.join();
    closeDevice();
  }

  HidapiConnection(const HidapiConnection&) = delete;
  HidapiConnection& operator=(const HidapiConnection&) = delete;

  void write(std::uint8_t reportId, std::span<const std::uint8_t> data) override {
    auto buffer = withReportId(reportId, data);
    auto lock = lockForCall();
    const int written = hid_write(device_, buffer.data(), buffer.size());
    if (written < 0) {
      const bool gone = errno == ENODEV || errno == ENXIO;
      throw HidError(describe("output report", reportId) + hidapiText(hid_error(device_)),
                     gone ? HidFailure::Gone : HidFailure::Other, path_);
    }
    // The mouse takes whole frames only; a part of one is a failed write.
    if (static_cast<std::size_t>(written) < buffer.size())
      throw HidError(describe("output report", reportId) + "only " + std::to_string(written) + " of " +
                         std::to_string(buffer.size()) + " bytes were written",
                     HidFailure::Other, path_);
  }

  void sendFeatureReport(std::uint8_t reportId, std::span<const std::uint8_t> data) override {
    auto buffer = withReportId(reportId, data);
    auto lock = lockForCall();
    if (hid_send_feature_report(device_, buffer.data(), buffer.size()) < 0)
      throw HidError(describe("sending feature report", reportId) + hidapiText(hid_error(device_)));
  }

  Bytes getFeatureReport(std::uint8_t reportId) override {
    std::array<unsigned char, kReportBufferSize> buffer{};
    buffer[0] = reportId;
    auto lock = lockForCall();
    int n = hid_get_feature_report(device_, buffer.data(), buffer.size());
    if (n < 0) throw HidError(describe("receiving feature report", reportId) + hidapiText(hid_error(device_)));
    // The kernel puts the report id (0 for unnumbered reports) in byte 0 and counts it.
    auto end = std::min<std::size_t>(static_cast<std::size_t>(n), buffer.size());
    return end <= 1 ? Bytes{} : Bytes(buffer.begin() + 1, buffer.begin() + static_cast<std::ptrdiff_t>(end));
  }

 private:
  // What posted reports need; it outlives the connection while reports are queued.
  struct Delivery {
    bool alive;  // touched on the core loop only
    HidInputCallback onInput;
  };

  static Bytes withReportId(std::uint8_t reportId, std::span<const std::uint8_t> data) {
    Bytes buffer;
    buffer.reserve(data.size() + 1);
    buffer.push_back(reportId);
    buffer.insert(buffer.end(), data.begin(), data.end());
    return buffer;
  }

  std::string describe(const char* what, std::uint8_t reportId) const {
    return std::string(what) + " " + std::to_string(reportId) + " on " + path_ + " failed: ";
  }

  // hidapi keeps one error string per device and every call on the device frees and
  // replaces it, the reader's included: two threads may never be inside hidapi on the same
  // device at once. The reader steps aside while a call of the core loop waits.
  std::unique_lock<std::mutex> lockForCall() {
    ++callsWaiting_;
    std::unique_lock lock(mutex_);
    --callsWaiting_;
    return lock;
  }

  // Reads one report; >0 bytes, 0 when none came within `timeoutMs`, <0 on error.
  int readReport(unsigned char* buffer, int timeoutMs, std::string& error) {
    while (callsWaiting_.load() > 0 && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard lock(mutex_);
    int n = hid_read_timeout(device_, buffer, kReportBufferSize, timeoutMs);
    if (n < 0) error = hidapiText(hid_error(device_));
    return n;
  }

  // The reader waits on a descriptor of its own for the same node: the kernel queues every
  // report to each open file at once, so readiness there means hidapi has the report too.
  // Waiting there needs no lock, so commands of the core loop never wait for a read
  // timeout. Without that descriptor it falls back to locked reads of one slice each.
  void readLoop() {
    std::array<unsigned char, kReportBufferSize> report{};
    std::array<unsigned char, kReportBufferSize> discard{};
    std::string error;
    while (!stop_ && error.empty()) {
      if (readyFd_ < 0) {
        int n = readReport(report.data(), kReadSliceMs, error);
        if (n > 0) deliver(report.data(), n);
        continue;
      }
      pollfd ready{readyFd_, POLLIN, 0};
      int r = ::poll(&ready, 1, kReadSliceMs);
      if (r < 0 && errno != EINTR) error = std::strerror(errno);
      if (r <= 0) continue;
      if (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        error = "the device is gone";
        break;
      }
      // Our copies are duplicates of hidapi's; drop them.
      while (::read(readyFd_, discard.data(), discard.size()) >= 0 || errno == EINTR) {}
      if (errno != EAGAIN) {
        error = std::strerror(errno);
        break;
      }
      for (int n; !stop_ && (n = readReport(report.data(), 0, error)) > 0;) deliver(report.data(), n);
    }
    if (!stop_ && !error.empty())
      asio::post(io_, [path = path_, error] { logDebug("input from " + path + " ended: " + error); });
  }

  void deliver(const unsigned char* data, int length) {
    const unsigned char* begin = data;
    const unsigned char* end = data + length;
    if (usesReportIds_) ++begin;  // the report id, first byte of a numbered report
    asio::post(io_, [delivery = delivery_, report = Bytes(begin, end)]() mutable {
      if (!delivery->alive || !delivery->onInput) return;
      try {
        delivery->onInput(std::move(report));
      } catch (const std::exception& e) { logWarn(std::string("an input report handler failed: ") + e.what()); }
    });
  }

  void closeDevice() {
    hid_close(device_);
    if (readyFd_ >= 0) ::close(readyFd_);
  }

  asio::io_context& io_;
  std::shared_ptr<HidapiLibrary> library_;
  hid_device* device_;
  const std::string path_;
  const int readyFd_;
  const bool usesReportIds_;
  std::shared_ptr<Delivery> delivery_;
  std::mutex mutex_;
  std::atomic<int> callsWaiting_{0};
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

}  // namespace

std::string wideToUtf8(const wchar_t* text) {
  std::string out;
  if (!text) return out;
  for (; *text; ++text) {
    auto c = static_cast<std::uint32_t>(*text);
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    appendUtf8(out, static_cast<char32_t>(c));
  }
  return out;
}

std::vector<HidDeviceInfo> mergeEnumeration(const hid_device_info* list) {
  std::vector<HidDeviceInfo> out;
  std::unordered_map<std::string, std::size_t> indexOfPath;
  for (const hid_device_info* entry = list; entry; entry = entry->next) {
    if (!entry->path) continue;
    auto [it, isNew] = indexOfPath.try_emplace(entry->path, out.size());
    if (isNew) {
      HidDeviceInfo info;
      info.key = entry->path;
      info.vendorId = entry->vendor_id;
      info.productId = entry->product_id;
      info.collections.emplace();
      out.push_back(std::move(info));
    }
    auto& info = out[it->second];
    if (info.productName.empty()) info.productName = wideToUtf8(entry->product_string);
    if (info.serialNumber.empty()) info.serialNumber = wideToUtf8(entry->serial_number);
    if (entry->usage_page != 0) info.collections->push_back({entry->usage_page, entry->usage});
  }
  for (auto& info : out) {
    if (!info.collections->empty()) continue;
    auto descriptor = readReportDescriptor(info.key);
    if (descriptor) info.collections = topLevelCollections(*descriptor);
    else info.collections.reset();
  }
  return out;
}

HidapiBackend::HidapiBackend(asio::io_context& io) : io_(io), library_(std::make_shared<HidapiLibrary>()) {}

HidapiBackend::~HidapiBackend() { stopMonitor(); }

std::vector<HidDeviceInfo> HidapiBackend::enumerate() {
  // NULL means no device as well as failure; hidapi sets an error text either way, and
  // an empty listing is the right answer to both.
  std::unique_ptr<hid_device_info, void (*)(hid_device_info*)> list(hid_enumerate(0, 0), hid_free_enumeration);
  return mergeEnumeration(list.get());
}

std::unique_ptr<HidConnection> HidapiBackend::open(const std::string& key, HidInputCallback onInput) {
  hid_device* device = hid_open_path(key.c_str());
  if (!device) {
    const int error = errno;
    const auto kind = (error == EACCES || error == EPERM)    ? HidFailure::AccessDenied
                      : (error == ENOENT || error == ENODEV) ? HidFailure::Gone
                                                             : HidFailure::Other;
    throw HidError("cannot open " + key + ": " + hidapiText(hid_error(nullptr)), kind, key);
  }
  bool usesReportIds = false;
  if (auto descriptor = readReportDescriptor(key)) topLevelCollections(*descriptor, &usesReportIds);
  else logWarn("cannot read the report descriptor of " + key + "; input reports are passed on with their first byte");
  int readyFd = ::open(key.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (readyFd < 0)
    logWarn("cannot watch " + key + " for input (" + std::strerror(errno) +
            "); commands may wait for input reads of up to 100 ms");
  return std::make_unique<HidapiConnection>(io_, std::static_pointer_cast<HidapiLibrary>(library_), device, key,
                                            readyFd, usesReportIds, std::move(onInput));
}

void HidapiBackend::watch(Changed changed) {
  changed_ = std::move(changed);
  if (monitorFd_) return;
  // The "udev" source, not "kernel": udevd announces a node after it has set the node's
  // permissions, so an add event means the node can be opened.
  udev_ = udev_new();
  if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    logWarn("cannot watch for HID devices coming and going (udev monitor); plugging in is not noticed");
    stopMonitor();
    return;
  }
  try {
    monitorFd_.emplace(io_, udev_monitor_get_fd(monitor_));
  } catch (const boost::system::system_error& e) {
    logWarn(std::string("cannot watch for HID devices coming and going: ") + e.what());
    stopMonitor();
    return;
  }
  waitForUdevEvent();
}

void HidapiBackend::waitForUdevEvent() {
  monitorFd_->async_wait(asio::posix::stream_descriptor::wait_read,
                         [this, alive = std::weak_ptr<bool>(alive_)](const boost::system::error_code& ec) {
                           if (alive.expired() || ec == asio::error::operation_aborted) return;
                           if (ec) {
                             logWarn("the udev monitor failed (" + ec.message() + "); plugging in is not noticed");
                             return;
                           }
                           handleUdevEvents();
                         });
}

void HidapiBackend::handleUdevEvents() {
  bool changed = false;
  std::vector<std::string> removed;
  // The monitor's socket does not block: NULL means the queue is drained.
  while (udev_device* device = udev_monitor_receive_device(monitor_)) {
    const char* action = udev_device_get_action(device);
    // "change" too: udev sends it when it applies the rules again (a rule installed while the
    // program runs), after which a node refused before may be opened.
    if (action &&
        (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0 || std::strcmp(action, "change") == 0))
      changed = true;
    const char* node = udev_device_get_devnode(device);
    if (action && node && std::strcmp(action, "remove") == 0) removed.emplace_back(node);
    udev_device_unref(device);
  }
  waitForUdevEvent();
  if (!changed || !changed_) return;
  // A copy: the callback may replace itself through watch().
  auto callback = changed_;
  try {
    callback(removed);
  } catch (const std::exception& e) { logWarn(std::string("handling a HID device change failed: ") + e.what()); }
}

void HidapiBackend::stopMonitor() {
  if (monitorFd_) {
    boost::system::error_code ignored;
    monitorFd_->cancel(ignored);
    // The fd belongs to the monitor; udev_monitor_unref closes it.
    monitorFd_->release();
    monitorFd_.reset();
  }
  if (monitor_) udev_monitor_unref(monitor_);
  monitor_ = nullptr;
  if (udev_) udev_unref(udev_);
  udev_ = nullptr;
}

}  // namespace kt::device
