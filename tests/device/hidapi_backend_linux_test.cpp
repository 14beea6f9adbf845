#include "hid/hidapi_backend.h"

#include <gtest/gtest.h>
#include <hidapi.h>

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace kt::device {
namespace {

// --- the real backend on a machine without HID devices ---

TEST(HidapiBackend, EnumerateReturnsAListWithoutThrowing) {
  asio::io_context io;
  HidapiBackend backend(io);
  std::vector<HidDeviceInfo> devices;
  EXPECT_NO_THROW(devices = backend.enumerate());
  for (const auto& d : devices) EXPECT_FALSE(d.key.empty());
  // A second listing works as well (hidapi keeps no state between them).
  EXPECT_NO_THROW(backend.enumerate());
}

TEST(HidapiBackend, OpeningAMissingPathThrowsHidErrorWithAMessage) {
  asio::io_context io;
  HidapiBackend backend(io);
  const std::string path = "/dev/hidraw-kt508wx-does-not-exist";
  try {
    backend.open(path, [](Bytes) {});
    FAIL() << "open did not throw";
  } catch (const HidError& e) {
    std::string message = e.what();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_GT(message.size(), path.size() + 10) << message;  // hidapi's reason follows the path
  }
}

TEST(HidapiBackend, WatchingAndDestroyingLeaveTheLoopClean) {
  asio::io_context io;
  int changes = 0;
  {
    HidapiBackend backend(io);
    backend.watch([&](const std::vector<std::string>&) { ++changes; });
    backend.watch([&](const std::vector<std::string>&) { ++changes; });  // replacing the callback keeps one monitor
    io.run_for(std::chrono::milliseconds(20));
  }
  // The cancelled wait completes after the backend is gone and must do nothing.
  io.restart();
  io.run_for(std::chrono::milliseconds(20));
  EXPECT_EQ(changes, 0);
}

TEST(HidapiBackend, SeveralBackendsShareTheLibrary) {
  asio::io_context io;
  auto first = std::make_unique<HidapiBackend>(io);
  {
    HidapiBackend second(io);
    EXPECT_NO_THROW(second.enumerate());
  }
  // The second one's end must not have shut hidapi down under the first.
  EXPECT_NO_THROW(first->enumerate());
}

// --- report descriptors ---

// "page:usage" in hex, so failures read as collections rather than raw bytes.
std::string show(const std::vector<HidCollectionInfo>& collections) {
  std::string out;
  char item[24];
  for (const auto& c : collections) {
    std::snprintf(item, sizeof item, "%s%04x:%04x", out.empty() ? "" : " ", c.usagePage, c.usage);
    out += item;
  }
  return out;
}

struct DescriptorCase {
  const char* name;
  std::vector<std::uint8_t> descriptor;
  std::vector<HidCollectionInfo> collections;
  bool usesReportIds;
};

// The descriptors keep one item group per line.
// clang-format off
const std::vector<DescriptorCase>& descriptorCases() {
  static const std::vector<DescriptorCase> cases = {
      {"boot mouse",
       {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,                    // Generic Desktop, Mouse, Application
        0x09, 0x01, 0xA1, 0x00,                                // Pointer, Physical (nested)
        0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02,
        0x95, 0x01, 0x75, 0x05, 0x81, 0x03,                    // buttons and padding
        0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06,
        0xC0, 0xC0},
       {{0x01, 0x02}},
       false},
      {"vendor page with report id",
       {0x06, 0x01, 0xFF, 0x09, 0x10, 0xA1, 0x01,  // Usage Page 0xFF01, Usage 0x10, Application
        0x85, 0xF0,                                // Report ID 0xF0
        0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F, 0x91, 0x02,  // 63-byte output
        0x09, 0x02, 0x95, 0x3F, 0x81, 0x02,                                            // 63-byte input
        0xC0},
       {{0xFF01, 0x10}},
       true},
      {"two top-level collections",
       {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01,  // Mouse, report 1
        0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x05, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02,
        0x95, 0x03, 0x81, 0x03, 0xC0, 0xC0,
        0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02,  // Consumer Control, report 2
        0x0A, 0x23, 0x02, 0x15, 0x00, 0x26, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0},
       {{0x01, 0x02}, {0x0C, 0x01}},
       true},
      {"32-bit usage carries its own page; push and pop restore the page",
       {0x05, 0x01,                    // Usage Page Generic Desktop
        0xA4, 0x06, 0x00, 0xFF, 0xB4,  // Push, Usage Page 0xFF00, Pop
        0x09, 0x06, 0xA1, 0x01, 0xC0,  // Keyboard, Application: page 0x01 again
        0x0B, 0x01, 0x00, 0x0C, 0x00,  // Usage 0x000C0001 (Consumer Control)
        0xA1, 0x01, 0xC0},
       {{0x01, 0x06}, {0x0C, 0x01}},
       false},
      {"long item skipped; collection without usage; physical top level ignored",
       {0xFE, 0x02, 0x10, 0xAA, 0xBB,  // long item with 2 data bytes
        0x05, 0x01, 0xA0, 0xC0,        // Collection (Physical, no data) at the top: not a top-level collection
        0xA1, 0x01, 0xC0},             // Application without a usage
       {{0x01, 0x00}},
       false},
      {"truncated item ends parsing",
       {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0, 0x06, 0x01},  // Usage Page short one byte
       {{0x01, 0x02}},
       false},
      {"empty", {}, {}, false},
  };
  // clang-format on
  return cases;
}

TEST(ReportDescriptor, TopLevelCollectionsTable) {
  for (const auto& c : descriptorCases()) {
    SCOPED_TRACE(c.name);
    bool usesReportIds = !c.usesReportIds;
    EXPECT_EQ(show(topLevelCollections(c.descriptor, &usesReportIds)), show(c.collections));
    EXPECT_EQ(usesReportIds, c.usesReportIds);
    EXPECT_EQ(show(topLevelCollections(c.descriptor)), show(c.collections));  // the flag is optional
  }
}

// --- merging hidapi's listing ---

hid_device_info entry(const char* path, unsigned short page, unsigned short usage, const wchar_t* product,
                      const wchar_t* serial) {
  hid_device_info e{};
  e.path = const_cast<char*>(path);
  e.vendor_id = 0x1234;
  e.product_id = 0x5678;
  e.product_string = const_cast<wchar_t*>(product);
  e.serial_number = const_cast<wchar_t*>(serial);
  e.usage_page = page;
  e.usage = usage;
  return e;
}

TEST(HidapiEnumeration, EntriesOfOnePathBecomeOneDeviceWithEachCollection) {
  auto a1 = entry("/dev/hidraw-test-a", 0x01, 0x02, L"KT508WX Mouse", L"");
  auto b = entry("/dev/hidraw-test-b", 0xFF01, 0x10, L"Receiver", L"SN-1");
  auto a2 = entry("/dev/hidraw-test-a", 0x0C, 0x01, L"KT508WX Mouse", L"");
  a1.next = &b;
  b.next = &a2;

  auto devices = mergeEnumeration(&a1);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].key, "/dev/hidraw-test-a");
  EXPECT_EQ(devices[0].vendorId, 0x1234);
  EXPECT_EQ(devices[0].productId, 0x5678);
  EXPECT_EQ(devices[0].productName, "KT508WX Mouse");
  ASSERT_TRUE(devices[0].collections.has_value());
  EXPECT_EQ(show(*devices[0].collections), "0001:0002 000c:0001");
  EXPECT_EQ(devices[1].key, "/dev/hidraw-test-b");
  EXPECT_EQ(devices[1].serialNumber, "SN-1");
  ASSERT_TRUE(devices[1].collections.has_value());
  EXPECT_EQ(show(*devices[1].collections), "ff01:0010");
}

TEST(HidapiEnumeration, NoUsageAndNoReadableDescriptorLeavesCollectionsMissing) {
  auto e = entry("/dev/hidraw-test-none", 0, 0, nullptr, nullptr);
  auto devices = mergeEnumeration(&e);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_FALSE(devices[0].collections.has_value());
  EXPECT_EQ(devices[0].productName, "");
  EXPECT_TRUE(mergeEnumeration(nullptr).empty());
}

TEST(HidapiEnumeration, WideStringsBecomeUtf8) {
  EXPECT_EQ(wideToUtf8(L"Maus \u00e4\u20ac\U0001F5B1"), "Maus \xC3\xA4\xE2\x82\xAC\xF0\x9F\x96\xB1");
  const wchar_t bad[] = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), 0};
  EXPECT_EQ(wideToUtf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(wideToUtf8(nullptr), "");
}

}  // namespace
}  // namespace kt::device
