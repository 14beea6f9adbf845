#include "hid/windows_hid_backend.h"

// clang-format off: windows.h must come before the headers that build on it.
#include <windows.h>
#include <dbt.h>
#include <setupapi.h>
// mingw-w64's HID headers declare no C linkage of their own.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}
// clang-format on

#include <algorithm>
#include <atomic>
#include <boost/asio/post.hpp>
#include <cstring>
#include <future>
#include <system_error>
#include <thread>

#include "base/console.h"
#include "base/text_windows.h"

namespace kt::device {

namespace {

// A write that the device has not taken within this time is cancelled and reported: the core
// loop waits for it, and the mouse answers commands in well under this.
constexpr DWORD kWriteTimeoutMs = 1000;
// Longest string HID.dll returns (the USB limit is 126 characters), plus the terminator.
constexpr std::size_t kStringChars = 128;
constexpr USHORT kApplicationCollection = 1;

struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

UniqueHandle makeEvent() {
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) throw HidError("cannot create an event (error " + std::to_string(GetLastError()) + ")");
  return event;
}

std::string systemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length ? narrow(std::wstring_view(text, length)) : std::string();
  if (text) LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  if (message.empty()) message = "system error";
  return message + " (error " + std::to_string(error) + ")";
}

std::string asciiLower(std::string text) {
  for (auto& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Whether the interface can still be opened for querying; tells an unplugged device from
// one that failed a request, since both may end in ERROR_GEN_FAILURE.
bool stillPresent(const std::wstring& path) {
  UniqueHandle handle(
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  return handle.get() != INVALID_HANDLE_VALUE;
}

HidFailure failureOf(DWORD error, const std::wstring& path) {
  switch (error) {
    case ERROR_ACCESS_DENIED: return HidFailure::AccessDenied;
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST: return HidFailure::Gone;
    case ERROR_GEN_FAILURE: return stillPresent(path) ? HidFailure::Other : HidFailure::Gone;
    default: return HidFailure::Other;
  }
}

struct PreparsedData {
  PHIDP_PREPARSED_DATA data = nullptr;
  explicit PreparsedData(HANDLE device) {
    if (!HidD_GetPreparsedData(device, &data)) data = nullptr;
  }
  ~PreparsedData() {
    if (data) HidD_FreePreparsedData(data);
  }
  PreparsedData(const PreparsedData&) = delete;
  PreparsedData& operator=(const PreparsedData&) = delete;
};

// The top-level collections: the one the capabilities name (link collection 0), then its
// siblings, which are top-level collections too.
std::optional<std::vector<HidCollectionInfo>> collectionsOf(PHIDP_PREPARSED_DATA data, const HIDP_CAPS& caps) {
  std::vector<HidCollectionInfo> out{{caps.UsagePage, caps.Usage}};
  ULONG count = caps.NumberLinkCollectionNodes;
  if (count < 2) return out;
  std::vector<HIDP_LINK_COLLECTION_NODE> nodes(count);
  if (HidP_GetLinkCollectionNodes(nodes.data(), &count, data) != HIDP_STATUS_SUCCESS) return out;
  nodes.resize(std::min<std::size_t>(count, nodes.size()));
  // The sibling chain is bounded by the node count, so a looping chain cannot hang us.
  std::size_t steps = 0;
  for (ULONG i = nodes.empty() ? 0 : nodes[0].NextSibling; i != 0 && i < nodes.size() && steps < nodes.size();
       i = nodes[i].NextSibling, ++steps) {
    const auto& node = nodes[i];
    if (node.Parent == 0 && node.CollectionType == kApplicationCollection)
      out.push_back({node.LinkUsagePage, node.LinkUsage});
  }
  return out;
}

std::string hidString(HANDLE device, decltype(&HidD_GetProductString) get) {
  wchar_t text[kStringChars] = {};
  // One character short of the buffer, so the text is always terminated.
  if (!get(device, text, sizeof text - sizeof text[0])) return {};
  return narrow(text);
}

// What an interface tells about itself; nothing when it cannot be opened even for querying.
std::optional<HidDeviceInfo> describeInterface(const std::wstring& path) {
  // No access rights: enough for attributes, strings and preparsed data, and granted even
  // for the mice and keyboards that the system holds.
  UniqueHandle device(
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (device.get() == INVALID_HANDLE_VALUE) return std::nullopt;
  HidDeviceInfo info;
  // In ASCII lower case: notifications spell the same path in another case, and the removals
  // they report must name the key the listing gives.
  info.key = asciiLower(narrow(path));
  HIDD_ATTRIBUTES attributes{};
  attributes.Size = sizeof attributes;
  if (HidD_GetAttributes(device.get(), &attributes)) {
    info.vendorId = attributes.VendorID;
    info.productId = attributes.ProductID;
  }
  info.productName = hidString(device.get(), HidD_GetProductString);
  info.serialNumber = hidString(device.get(), HidD_GetSerialNumberString);
  PreparsedData preparsed(device.get());
  HIDP_CAPS caps{};
  if (preparsed.data && HidP_GetCaps(preparsed.data, &caps) == HIDP_STATUS_SUCCESS)
    info.collections = collectionsOf(preparsed.data, caps);
  return info;
}

class DeviceInterfaceList {
 public:
  explicit DeviceInterfaceList(const GUID& hidClass) : hidClass_(hidClass) {
    set_ = SetupDiGetClassDevsW(&hidClass_, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set_ == INVALID_HANDLE_VALUE) throw HidError("cannot list HID devices: " + systemMessage(GetLastError()));
  }
  ~DeviceInterfaceList() { SetupDiDestroyDeviceInfoList(set_); }
  DeviceInterfaceList(const DeviceInterfaceList&) = delete;
  DeviceInterfaceList& operator=(const DeviceInterfaceList&) = delete;

  std::vector<std::wstring> paths() {
    std::vector<std::wstring> out;
    for (DWORD index = 0;; ++index) {
      SP_DEVICE_INTERFACE_DATA interface {};
      interface.cbSize = sizeof interface;
      if (!SetupDiEnumDeviceInterfaces(set_, nullptr, &hidClass_, index, &interface)) {
        const DWORD error = GetLastError();
        if (error != ERROR_NO_MORE_ITEMS) logWarn("listing HID devices stopped early: " + systemMessage(error));
        break;
      }
      DWORD size = 0;
      SetupDiGetDeviceInterfaceDetailW(set_, &interface, nullptr, 0, &size, nullptr);
      if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
      // 8-byte units keep the structure aligned.
      std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
      auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
      if (!SetupDiGetDeviceInterfaceDetailW(set_, &interface, detail, size, nullptr, nullptr)) continue;
      out.emplace_back(detail->DevicePath);
    }
    return out;
  }

 private:
  GUID hidClass_;
  HDEVINFO set_;
};

GUID hidInterfaceClass() {
  GUID guid;
  HidD_GetHidGuid(&guid);
  return guid;
}

class WindowsHidConnection : public HidConnection {
 public:
  WindowsHidConnection(asio::io_context& io, UniqueHandle device, std::wstring path, const HIDP_CAPS& caps,
                       HidInputCallback onInput)
      : io_(io),
        device_(std::move(device)),
        path_(std::move(path)),
        name_(narrow(path_)),
        inputLength_(caps.InputReportByteLength),
        outputLength_(caps.OutputReportByteLength),
        featureLength_(caps.FeatureReportByteLength),
        stop_(makeEvent()),
        readDone_(makeEvent()),
        writeDone_(makeEvent()),
        delivery_(std::make_shared<Delivery>(Delivery{true, std::move(onInput)})) {
    if (inputLength_ == 0) return;  // nothing to read: no reader
    try {
      reader_ = std::thread([this] { readLoop(); });
    } catch (const std::system_error& e) { throw HidError("cannot start the reader of " + name_ + ": " + e.what()); }
  }

  ~WindowsHidConnection() override {
    delivery_->alive = false;
    delivery_->onInput = nullptr;
    SetEvent(stop_.get());
    if (reader_.joinable()) reader_.join();
  }

  WindowsHidConnection(const WindowsHidConnection&) = delete;
  WindowsHidConnection& operator=(const WindowsHidConnection&) = delete;

  void write(std::uint8_t reportId, std::span<const std::uint8_t> data) override {
    auto report = padded("output report", reportId, data, outputLength_);
    OVERLAPPED overlapped{};
    overlapped.hEvent = writeDone_.get();
    ResetEvent(writeDone_.get());
    DWORD written = 0;
    if (!WriteFile(device_.get(), report.data(), static_cast<DWORD>(report.size()), nullptr, &overlapped)) {
      const DWORD error = GetLastError();
      if (error != ERROR_IO_PENDING) throw failure("output report", reportId, error);
      if (WaitForSingleObject(writeDone_.get(), kWriteTimeoutMs) != WAIT_OBJECT_0) {
        CancelIoEx(device_.get(), &overlapped);
        // The buffer and the OVERLAPPED must outlive the request: wait for the cancellation.
        GetOverlappedResult(device_.get(), &overlapped, &written, TRUE);
        throw HidError(describe("output report", reportId) + "the device did not take it within " +
                           std::to_string(kWriteTimeoutMs) + " ms",
                       HidFailure::Other, name_);
      }
    }
    if (!GetOverlappedResult(device_.get(), &overlapped, &written, TRUE))
      throw failure("output report", reportId, GetLastError());
    // The mouse takes whole frames only; a part of one is a failed write.
    if (written < report.size())
      throw HidError(describe("output report", reportId) + "only " + std::to_string(written) + " of " +
                         std::to_string(report.size()) + " bytes were written",
                     HidFailure::Other, name_);
  }

  void sendFeatureReport(std::uint8_t reportId, std::span<const std::uint8_t> data) override {
    auto report = padded("sending feature report", reportId, data, featureLength_);
    if (!HidD_SetFeature(device_.get(), report.data(), static_cast<ULONG>(report.size())))
      throw failure("sending feature report", reportId, GetLastError());
  }

  Bytes getFeatureReport(std::uint8_t reportId) override {
    if (featureLength_ == 0)
      throw HidError(describe("receiving feature report", reportId) + "the device has no feature reports",
                     HidFailure::Other, name_);
    Bytes report(featureLength_, 0);
    report[0] = reportId;
    if (!HidD_GetFeature(device_.get(), report.data(), static_cast<ULONG>(report.size())))
      throw failure("receiving feature report", reportId, GetLastError());
    report.erase(report.begin());
    return report;
  }

 private:
  // What posted reports need; it outlives the connection while reports are queued.
  struct Delivery {
    bool alive;  // touched on the core loop only
    HidInputCallback onInput;
  };

  Bytes padded(const char* what, std::uint8_t reportId, std::span<const std::uint8_t> data, std::size_t length) const {
    if (length == 0)
      throw HidError(describe(what, reportId) + "the device has no such reports", HidFailure::Other, name_);
    auto report = paddedReport(reportId, data, length);
    if (!report)
      throw HidError(describe(what, reportId) + std::to_string(data.size()) + " data bytes do not fit the device's " +
                         std::to_string(length - 1),
                     HidFailure::Other, name_);
    return std::move(*report);
  }

  std::string describe(const char* what, std::uint8_t reportId) const {
    return std::string(what) + " " + std::to_string(reportId) + " on " + name_ + " failed: ";
  }

  HidError failure(const char* what, std::uint8_t reportId, DWORD error) const {
    return HidError(describe(what, reportId) + systemMessage(error), failureOf(error, path_), name_);
  }

  void readLoop() {
    Bytes report(inputLength_);
    OVERLAPPED overlapped{};
    overlapped.hEvent = readDone_.get();
    const HANDLE waits[] = {readDone_.get(), stop_.get()};
    DWORD error = ERROR_SUCCESS;
    for (;;) {
      ResetEvent(readDone_.get());
      if (!ReadFile(device_.get(), report.data(), static_cast<DWORD>(report.size()), nullptr, &overlapped)) {
        error = GetLastError();
        if (error != ERROR_IO_PENDING) break;
        error = ERROR_SUCCESS;
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
          CancelIoEx(device_.get(), &overlapped);
          DWORD ignored = 0;
          GetOverlappedResult(device_.get(), &overlapped, &ignored, TRUE);
          return;
        }
      }
      DWORD length = 0;
      if (!GetOverlappedResult(device_.get(), &overlapped, &length, TRUE)) {
        error = GetLastError();
        break;
      }
      if (length > 1) deliver(report.data() + 1, length - 1);
      if (WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0) return;
    }
    if (WaitForSingleObject(stop_.get(), 0) != WAIT_OBJECT_0)
      asio::post(io_,
                 [name = name_, text = systemMessage(error)] { logDebug("input from " + name + " ended: " + text); });
  }

  void deliver(const std::uint8_t* data, DWORD length) {
    asio::post(io_, [delivery = delivery_, report = Bytes(data, data + length)]() mutable {
      if (!delivery->alive || !delivery->onInput) return;
      try {
        delivery->onInput(std::move(report));
      } catch (const std::exception& e) { logWarn(std::string("an input report handler failed: ") + e.what()); }
    });
  }

  asio::io_context& io_;
  UniqueHandle device_;
  const std::wstring path_;
  const std::string name_;
  const std::size_t inputLength_;
  const std::size_t outputLength_;
  const std::size_t featureLength_;
  UniqueHandle stop_;
  UniqueHandle readDone_;
  UniqueHandle writeDone_;
  std::shared_ptr<Delivery> delivery_;
  std::thread reader_;
};

}  // namespace

// The hot-plug window: a message-only window on a thread of its own, registered for HID
// interface notifications. Each arrival or removal is posted to the core loop.
class WindowsHidBackend::Watcher {
 public:
  using Notify = std::function<void(bool removed, std::string path)>;

  explicit Watcher(Notify notify) : notify_(std::move(notify)) {
    std::promise<bool> started;
    auto ready = started.get_future();
    // The thread owns the promise: setting it may still be finishing when `ready` is.
    thread_ = std::thread([this, started = std::move(started)]() mutable { run(started); });
    if (!ready.get()) {
      thread_.join();
      throw HidError("cannot watch for HID devices coming and going");
    }
  }

  ~Watcher() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }

  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

 private:
  void run(std::promise<bool>& started) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Watcher::windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kHidWatchWindowClass;
    // Several backends share the class; registering it again fails harmlessly.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      logWarn("cannot watch for HID devices coming and going (window class): " + systemMessage(GetLastError()));
      started.set_value(false);
      return;
    }
    window_ = CreateWindowExW(0, kHidWatchWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
    if (!window_) {
      logWarn("cannot watch for HID devices coming and going (window): " + systemMessage(GetLastError()));
      started.set_value(false);
      return;
    }
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = hidInterfaceClass();
    notification_ = RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!notification_) {
      logWarn("cannot watch for HID devices coming and going (device notification): " + systemMessage(GetLastError()));
      DestroyWindow(window_);
      started.set_value(false);
      return;
    }
    started.set_value(true);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Watcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_DEVICECHANGE:
        if (self && (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) && lParam) {
          const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
          if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
            const auto* interface = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam);
            self->notify_(wParam == DBT_DEVICEREMOVECOMPLETE, narrow(interface->dbcc_name));
          }
        }
        return TRUE;
      case WM_CLOSE: DestroyWindow(window); return 0;
      case WM_DESTROY:
        if (self && self->notification_) UnregisterDeviceNotification(self->notification_);
        PostQuitMessage(0);
        return 0;
      default: return DefWindowProcW(window, message, wParam, lParam);
    }
  }

  Notify notify_;
  HWND window_ = nullptr;
  HDEVNOTIFY notification_ = nullptr;
  std::thread thread_;
};

std::optional<Bytes> paddedReport(std::uint8_t reportId, std::span<const std::uint8_t> data, std::size_t length) {
  if (length == 0 || data.size() + 1 > length) return std::nullopt;
  Bytes report(length, 0);
  report[0] = reportId;
  std::copy(data.begin(), data.end(), report.begin() + 1);
  return report;
}

WindowsHidBackend::WindowsHidBackend(asio::io_context& io) : io_(io) {}

WindowsHidBackend::~WindowsHidBackend() {
  *alive_ = false;
  watcher_.reset();
}

std::vector<HidDeviceInfo> WindowsHidBackend::enumerate() {
  DeviceInterfaceList list(hidInterfaceClass());
  std::vector<HidDeviceInfo> devices;
  for (const auto& path : list.paths()) {
    auto info = describeInterface(path);
    if (!info) continue;
    devices.push_back(std::move(*info));
  }
  return devices;
}

std::unique_ptr<HidConnection> WindowsHidBackend::open(const std::string& key, HidInputCallback onInput) {
  const std::string& name = key;
  // Only device paths: CreateFileW would as gladly open a file, and write reports into it.
  if (name.rfind("\\\\?\\", 0) != 0 && name.rfind("\\\\.\\", 0) != 0)
    throw HidError("cannot open " + key + ": it names no HID device", HidFailure::Gone, name);
  const std::wstring path = widen(name);
  UniqueHandle device(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
  if (device.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    throw HidError("cannot open " + name + ": " + systemMessage(error), failureOf(error, path), name);
  }
  PreparsedData preparsed(device.get());
  HIDP_CAPS caps{};
  if (!preparsed.data || HidP_GetCaps(preparsed.data, &caps) != HIDP_STATUS_SUCCESS)
    throw HidError("cannot open " + name + ": its report lengths cannot be read", HidFailure::Other, name);
  return std::make_unique<WindowsHidConnection>(io_, std::move(device), path, caps, std::move(onInput));
}

void WindowsHidBackend::watch(Changed changed) {
  changed_ = std::move(changed);
  if (watcher_) return;
  try {
    watcher_ = std::make_unique<Watcher>([this, alive = std::weak_ptr<bool>(alive_)](bool removed, std::string path) {
      asio::post(io_, [this, alive, removed, path = std::move(path)] {
        if (auto live = alive.lock(); live && *live) deviceChanged(removed, path);
      });
    });
  } catch (const HidError& e) {
    logWarn(std::string(e.what()) + "; plugging in is not noticed");
  } catch (const std::system_error& e) {
    logWarn(std::string("cannot watch for HID devices coming and going: ") + e.what());
  }
}

void WindowsHidBackend::deviceChanged(bool removed, const std::string& path) {
  if (!changed_) return;
  // A copy: the callback may replace itself through watch().
  auto callback = changed_;
  std::vector<std::string> removedKeys;
  if (removed) removedKeys.push_back(asciiLower(path));
  try {
    callback(removedKeys);
  } catch (const std::exception& e) { logWarn(std::string("handling a HID device change failed: ") + e.what()); }
}

}  // namespace kt::device
