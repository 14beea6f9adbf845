// The udev rule's helper, run as udev runs it: on the sysfs folder of a hidraw node whose
// report descriptor is the mouse's configuration interface, one of the mouse's own input
// interfaces, a keyboard, or nothing readable. Only the configuration interface is marked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hid/report_descriptor.h"
#include "temp_dir.h"

namespace {

using Descriptor = std::vector<std::uint8_t>;

// The mouse's vendor-defined configuration collection: page 0xFF01, usage 0x10, report id 8,
// 16 bytes in and out.
const Descriptor kConfigInterface = {0x06, 0x01, 0xFF, 0x09, 0x10, 0xA1, 0x01, 0x85, 0x08, 0x09, 0x01, 0x15, 0x00, 0x26,
                                     0xFF, 0x00, 0x75, 0x08, 0x95, 0x10, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0};
// The mouse's pointer interface: five buttons, X/Y, wheel; then its consumer-control keys.
const Descriptor kMousePointer = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x05, 0x15,
    0x00, 0x25, 0x01, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x03, 0x81, 0x01, 0x05, 0x01, 0x09, 0x30,
    0x09, 0x31, 0x16, 0x01, 0x80, 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x06, 0x09, 0x38, 0x15, 0x81, 0x25,
    0x7F, 0x75, 0x08, 0x95, 0x01, 0x81, 0x06, 0xC0, 0xC0, 0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x19, 0x00,
    0x2A, 0x3C, 0x02, 0x15, 0x00, 0x26, 0x3C, 0x02, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0};
// A boot keyboard (the mouse's macro keys, or any keyboard of the vendor): modifiers and six keys.
const Descriptor kKeyboard = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25,
                              0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x06,
                              0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};
// A keyboard's own vendor collection on the same page, another usage (its lighting, say).
const Descriptor kKeyboardVendorPage = {0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x06, 0x09, 0x01, 0x15,
                                        0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F, 0xB1, 0x02, 0xC0};
// The configuration usage nested inside a keyboard's collection is no top-level collection.
const Descriptor kNestedConfigUsage = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x06, 0x01, 0xFF, 0x09, 0x10, 0xA1,
                                       0x01, 0x09, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0, 0xC0};

Descriptor joined(Descriptor a, const Descriptor& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Run {
  int exitCode = -1;
  std::string out;
};

// The helper on `node` as udev calls it: IMPORT{program}="kt508wx-hidraw-probe %S%p".
Run probe(const std::filesystem::path& node) {
  Run run;
  const std::string command = std::string(KT_HIDRAW_PROBE) + " '" + node.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (auto n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(HidrawProbe, MarksOnlyTheConfigurationInterface) {
  const struct Case {
    const char* what;
    Descriptor descriptor;
    bool configInterface;
  } cases[] = {
      {"the configuration interface", kConfigInterface, true},
      {"the mouse's pointer and consumer keys", kMousePointer, false},
      {"a keyboard", kKeyboard, false},
      {"a keyboard's vendor collection of another usage", kKeyboardVendorPage, false},
      {"the configuration usage nested in a keyboard", kNestedConfigUsage, false},
      {"a keyboard with the configuration collection after it", joined(kKeyboard, kConfigInterface), true},
      {"a descriptor cut inside its first item", Descriptor{0x06, 0x01}, false},
  };
  kt::testing::TempDir sysfs;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(kt::device::declaresConfigInterface(c.descriptor), c.configInterface);
    const auto node = sysfs / ("hidraw" + std::to_string(n++));
    std::filesystem::create_directories(node / "device");
    std::ofstream(node / "device" / "report_descriptor", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.descriptor.data()), static_cast<std::streamsize>(c.descriptor.size()));
    const auto run = probe(node);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("KT508WX_CONFIG_INTERFACE=") + (c.configInterface ? "1" : "0") + "\n");
  }
}

TEST(HidrawProbe, GrantsNothingWhenTheDescriptorCannotBeRead) {
  kt::testing::TempDir sysfs;
  const auto missing = sysfs / "hidraw0";
  const auto empty = sysfs / "hidraw1";
  const auto oversized = sysfs / "hidraw2";
  for (const auto& node : {missing, empty, oversized}) std::filesystem::create_directories(node / "device");
  std::ofstream(empty / "device" / "report_descriptor");
  // More than the kernel keeps of a descriptor, though it begins as the configuration interface.
  auto big = joined(kConfigInterface, Descriptor(4096, 0xC0));
  std::ofstream(oversized / "device" / "report_descriptor", std::ios::binary)
      .write(reinterpret_cast<const char*>(big.data()), static_cast<std::streamsize>(big.size()));
  for (const auto& node : {missing, empty, oversized}) {
    SCOPED_TRACE(node.string());
    const auto run = probe(node);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "KT508WX_CONFIG_INTERFACE=0\n");
  }
}

}  // namespace
