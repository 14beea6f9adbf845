/*
 * Builds the udev rule text from the device facts and looks for an installed copy of the rule
 * file.
 */
#include "hid/udev_rule.h"

#include <cstdio>
#include <filesystem>

#include "records/device_facts.h"

namespace kt::device {

std::string udevRuleLines() {
  std::string lines;
  for (const auto& vendor : deviceFacts().vendors) {
    if (!deviceFacts().vendorCountsAs(DeviceType::Mouse, vendor.vendorId)) continue;
    // Four hex digits and the terminator: an id of 0x1a becomes "001a".
    char id[5];
    std::snprintf(id, sizeof id, "%04x", static_cast<unsigned>(vendor.vendorId & 0xFFFF));
    lines += std::string("ACTION!=\"remove\", SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"") + id +
             "\", IMPORT{program}=\"" + kHidrawProbe + " %S%p\"\n";
  }
  // Must come after the imports: udev applies lines in order, and this one tests the property the
  // helper sets.
  lines += std::string("SUBSYSTEM==\"hidraw\", ENV{") + kConfigInterfaceProperty + "}==\"1\", TAG+=\"uaccess\"\n";
  return lines;
}

std::vector<std::string> udevRuleFolders() {
  return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
}

std::optional<std::string> installedUdevRule(const std::vector<std::string>& folders) {
  for (const auto& folder : folders) {
    const auto path = std::filesystem::path(folder) / kUdevRuleFile;
    // With an error code passed in, a missing folder does not throw and the search goes on.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path.string();
  }
  return std::nullopt;
}

}  // namespace kt::device
