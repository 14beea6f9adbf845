// The Windows HID backend against the HID devices Wine itself provides. What Wine lacks (a
// real mouse, real hot-plug) is left to a real Windows machine; hot-plug is driven here by
// sending the watch window the notification Windows would send.
#include <gtest/gtest.h>

// clang-format off: windows.h must come before the headers that build on it.
#include <windows.h>
#include <dbt.h>
#include <tlhelp32.h>
// clang-format on

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/text_windows.h"
#include "hid/windows_hid_backend.h"

namespace kt::device {
namespace {

int threadsOfThisProcess() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  CloseHandle(snapshot);
  return count;
}

// Wine's own devices (a mouse and a keyboard) are added by its device service while the
// process starts, so the first listing may come before them.
std::vector<HidDeviceInfo> listed(WindowsHidBackend& backend) {
  auto devices = backend.enumerate();
  for (int i = 0; i < 100 && devices.size() < 2; ++i) {
    Sleep(100);
    devices = backend.enumerate();
  }
  EXPECT_FALSE(devices.empty()) << "Wine provides HID devices of its own; none was listed";
  return devices;
}

TEST(WindowsHidBackend, ListsWinesDevicesWithVendorProductAndCollections) {
  asio::io_context io;
  WindowsHidBackend backend(io);
  auto devices = listed(backend);
  std::set<std::string> keys;
  for (const auto& d : devices) {
    SCOPED_TRACE(d.key);
    EXPECT_EQ(d.key.rfind("\\\\?\\", 0), 0u) << "a device interface path";
    EXPECT_NE(d.key.find('#'), std::string::npos);
    EXPECT_TRUE(keys.insert(d.key).second) << "listed twice";
    EXPECT_GE(d.vendorId, 0);
    EXPECT_LE(d.vendorId, 0xFFFF);
    EXPECT_GE(d.productId, 0);
    EXPECT_LE(d.productId, 0xFFFF);
    ASSERT_TRUE(d.collections.has_value()) << "preparsed data not read";
    ASSERT_FALSE(d.collections->empty());
    for (const auto& c : *d.collections) {
      EXPECT_GT(c.usagePage, 0);
      EXPECT_LE(c.usagePage, 0xFFFF);
      EXPECT_LE(c.usage, 0xFFFF);
    }
  }
  // Listing again names the same connections.
  std::set<std::string> again;
  for (const auto& d : backend.enumerate()) again.insert(d.key);
  EXPECT_EQ(again, keys);
}

TEST(WindowsHidBackend, OpenedDevicesCloseWithoutLeavingTheirReaderAndOpenAgain) {
  asio::io_context io;
  WindowsHidBackend backend(io);
  int opened = 0;
  for (const auto& d : listed(backend)) {
    SCOPED_TRACE(d.key);
    const int before = threadsOfThisProcess();
    ASSERT_GT(before, 0);
    for (int round = 0; round < 2; ++round) {
      try {
        auto connection = backend.open(d.key, [](Bytes) {});
        ++opened;
        EXPECT_EQ(threadsOfThisProcess(), before + 1) << "the reader thread runs while open";
        connection.reset();
      } catch (const HidError& e) {
        // The system may hold a device for itself; that must say so, and nothing else.
        EXPECT_EQ(e.kind, HidFailure::AccessDenied) << e.what();
      }
      EXPECT_EQ(threadsOfThisProcess(), before) << "a thread outlived its connection";
    }
  }
  EXPECT_GT(opened, 0) << "no device of Wine's could be opened";
  io.run_for(std::chrono::milliseconds(20));
}

// Wine's devices have input reports only, so the calls that reach a device are left to a real
// Windows machine; here they must fail cleanly, naming the device.
TEST(WindowsHidBackend, ReportsADeviceHasNoRoomForAreRefusedAsOther) {
  asio::io_context io;
  WindowsHidBackend backend(io);
  std::unique_ptr<HidConnection> connection;
  std::string key;
  for (const auto& d : listed(backend)) {
    try {
      connection = backend.open(d.key, [](Bytes) {});
      key = d.key;
      break;
    } catch (const HidError&) {}
  }
  ASSERT_TRUE(connection) << "no device of Wine's could be opened";
  const Bytes report{1, 2};
  using Call = void (*)(HidConnection&, const Bytes&);
  const Call calls[] = {
      [](HidConnection& c, const Bytes& b) { c.write(1, b); },
      [](HidConnection& c, const Bytes& b) { c.sendFeatureReport(1, b); },
      [](HidConnection& c, const Bytes&) { c.getFeatureReport(1); },
  };
  for (auto call : calls) {
    try {
      call(*connection, report);
      ADD_FAILURE() << "a report Wine's device has no room for was taken";
    } catch (const HidError& e) {
      EXPECT_EQ(e.kind, HidFailure::Other) << e.what();
      EXPECT_EQ(e.node, key);
      EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
    }
  }
}

TEST(WindowsHidBackend, ReportsArePaddedToTheDevicesLength) {
  struct Case {
    Bytes data;
    std::size_t length;
    std::optional<Bytes> report;
  } cases[] = {
      {{0xA1, 0xA2}, 5, Bytes{7, 0xA1, 0xA2, 0, 0}},
      {{0xA1, 0xA2}, 3, Bytes{7, 0xA1, 0xA2}},  // an exact fit
      {{}, 1, Bytes{7}},
      {{0xA1, 0xA2}, 2, std::nullopt},  // one byte too many
      {{}, 0, std::nullopt},            // the device has no such reports
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(paddedReport(7, c.data, c.length), c.report);
  }
}

TEST(WindowsHidBackend, KeysThatNameNoDeviceAreGone) {
  asio::io_context io;
  WindowsHidBackend backend(io);
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  const std::string missing = "\\\\?\\hid#vid_0000&pid_0000#kt508wx-none#{4d1e55b2-f16f-11cf-88cb-001111000030}";
  struct Case {
    std::string key;
    std::string node;
  } cases[] = {
      {missing, missing},
      {narrow(self), narrow(self)},  // a file that exists is still no device
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    try {
      backend.open(c.key, [](Bytes) {});
      ADD_FAILURE() << "opened";
    } catch (const HidError& e) {
      EXPECT_EQ(e.kind, HidFailure::Gone) << e.what();
      EXPECT_EQ(e.node, c.node);
      EXPECT_GT(std::string(e.what()).size(), c.key.size() + 10) << "the reason follows the key: " << e.what();
    }
  }
}

// What Windows sends the watch window for one HID interface.
LRESULT notify(HWND window, WPARAM event, DWORD deviceType, const std::wstring& path) {
  std::vector<std::uint64_t> buffer(
      (sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + (path.size() + 1) * sizeof(wchar_t)) / 8 + 1);
  auto* message = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
  message->dbcc_size = static_cast<DWORD>(buffer.size() * 8);
  message->dbcc_devicetype = deviceType;
  std::memcpy(message->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  return SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(message));
}

TEST(WindowsHidBackend, NotificationsReachTheCoreLoopAndARemovalNamesTheListedKey) {
  asio::io_context io;
  int changes = 0;
  std::vector<std::string> removed;
  auto backend = std::make_unique<WindowsHidBackend>(io);
  backend->watch([&](const std::vector<std::string>&) { changes += 100; });
  // Replaces the first; one window stays.
  backend->watch([&](const std::vector<std::string>& keys) {
    ++changes;
    removed.insert(removed.end(), keys.begin(), keys.end());
  });
  HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kHidWatchWindowClass, nullptr);
  ASSERT_NE(window, nullptr) << "no watch window";
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, window, kHidWatchWindowClass, nullptr), nullptr) << "two watch windows";

  auto before = listed(*backend);
  ASSERT_FALSE(before.empty());
  const std::string removedKey = before.front().key;
  // Notifications spell paths in their own case.
  std::wstring spelled = widen(removedKey);
  for (auto& c : spelled) c = static_cast<wchar_t>(towupper(c));

  auto settle = [&] {
    io.restart();
    io.run_for(std::chrono::milliseconds(50));
  };
  notify(window, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, spelled);
  settle();
  EXPECT_EQ(changes, 1);
  // The removal names the key as the listing spells it, whatever case the notification used.
  EXPECT_EQ(removed, (std::vector<std::string>{removedKey}));
  auto after = backend->enumerate();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].key, before[i].key);

  notify(window, DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, spelled);
  notify(window, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, spelled);  // not a HID interface
  settle();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(removed.size(), 1u) << "an arrival reports no removal";

  // A notification still queued when the backend goes does nothing.
  notify(window, DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, spelled);
  backend.reset();
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kHidWatchWindowClass, nullptr), nullptr)
      << "the window outlived the backend";
  settle();
  EXPECT_EQ(changes, 2);
}

TEST(WindowsText, Utf16AndUtf8ConvertBothWays) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"", ""},
      {L"HID mouse", "HID mouse"},
      {L"\x9F20\x6807", "\xE9\xBC\xA0\xE6\xA0\x87"},       // two Chinese characters
      {L"\xD83D\xDDB1", "\xF0\x9F\x96\xB1"},               // a surrogate pair
      {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},  // an embedded NUL is kept
  };
  for (const auto& c : cases) {
    EXPECT_EQ(narrow(c.wide), c.utf8);
    EXPECT_EQ(widen(c.utf8), c.wide);
  }
  // Broken text becomes U+FFFD instead of being dropped or cut.
  EXPECT_EQ(narrow(std::wstring(L"a\xD800z")), "a\xEF\xBF\xBDz");
  EXPECT_EQ(widen("a\xFFz"), std::wstring(L"a\xFFFDz"));
}

}  // namespace
}  // namespace kt::device
