// The udev rule that the package installs must grant exactly the mice the program talks to:
// every vendor id whose configuration interface the interface filter accepts, on hidraw only,
// through the seat's user (uaccess), and nothing else. The build writes it from the device
// facts, one line per vendor that counts as a mouse there, in the facts' order.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "records/device_facts.h"
#include "hid/hid_registry.h"

namespace {

struct RuleKey {
  std::string key;
  std::string op;
  std::string value;
};

// One rule per logical line (backslash continuations joined); comments and blank lines skipped.
std::vector<std::vector<RuleKey>> parseRules(std::istream& in) {
  std::vector<std::vector<RuleKey>> rules;
  std::string line, logical;
  const std::regex keyPattern(R"re(\s*([A-Za-z_]+(?:\{[^}]*\})?)\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*)re");
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\\') {
      logical += line.substr(0, line.size() - 1);
      continue;
    }
    logical += line;
    auto first = logical.find_first_not_of(" \t");
    if (first != std::string::npos && logical[first] != '#') {
      std::vector<RuleKey> keys;
      std::stringstream parts(logical);
      std::string part;
      while (std::getline(parts, part, ',')) {
        std::smatch m;
        if (!std::regex_match(part, m, keyPattern)) {
          ADD_FAILURE() << "not a udev key: " << part << " in: " << logical;
          continue;
        }
        keys.push_back({m[1], m[2], m[3]});
      }
      rules.push_back(keys);
    }
    logical.clear();
  }
  return rules;
}

// Vendor ids whose bare configuration interface (usage page 0xFF01, usage 0x10) passes the
// filter. A device that also declares a generic mouse collection passes whatever its vendor;
// no vendor rule can name those, and the program does not need them granted to list its mice.
std::set<int> vendorsTheFilterAccepts() {
  const std::optional<std::vector<kt::device::HidCollectionInfo>> configInterface =
      std::vector<kt::device::HidCollectionInfo>{{kt::device::kConfigUsagePage, kt::device::kConfigUsage}};
  std::set<int> accepted;
  for (int vendor = 0; vendor <= 0xFFFF; ++vendor)
    if (kt::device::selectMouseInterfaces(vendor, "mouse", configInterface)) accepted.insert(vendor);
  return accepted;
}

TEST(UdevRule, GrantsExactlyTheVendorsOfTheInterfaceFilterOnHidrawThroughUaccess) {
  std::ifstream file(KT_UDEV_RULE);
  ASSERT_TRUE(file) << "cannot read " << KT_UDEV_RULE;
  auto rules = parseRules(file);
  ASSERT_FALSE(rules.empty());

  std::set<int> granted;
  std::vector<int> inOrder;
  for (const auto& rule : rules) {
    std::map<std::string, RuleKey> byKey;
    for (const auto& k : rule) {
      EXPECT_TRUE(byKey.emplace(k.key, k).second) << "key given twice: " << k.key;
    }
    // Only hidraw nodes: never the input devices or the whole USB device.
    bool hidraw = (byKey.count("SUBSYSTEM") && byKey["SUBSYSTEM"].op == "==" && byKey["SUBSYSTEM"].value == "hidraw") ||
                  (byKey.count("KERNEL") && byKey["KERNEL"].op == "==" && byKey["KERNEL"].value == "hidraw*");
    EXPECT_TRUE(hidraw) << "a rule that does not match hidraw nodes only";
    // Access for the seat's user and nothing more: no world-writable mode, no group, no programs.
    ASSERT_TRUE(byKey.count("TAG")) << "a rule without TAG+=\"uaccess\"";
    EXPECT_EQ(byKey["TAG"].op, "+=");
    EXPECT_EQ(byKey["TAG"].value, "uaccess");
    for (const auto& k : rule) {
      bool match = k.op == "==" || k.op == "!=";
      EXPECT_TRUE(match || k.key == "TAG") << "the rule assigns " << k.key << k.op << '"' << k.value << '"';
    }
    ASSERT_TRUE(byKey.count("ATTRS{idVendor}")) << "a rule that matches no vendor id grants too much";
    const auto& vendor = byKey["ATTRS{idVendor}"];
    EXPECT_EQ(vendor.op, "==");
    // udev compares the sysfs text, which is four lower-case hex digits.
    ASSERT_TRUE(std::regex_match(vendor.value, std::regex("[0-9a-f]{4}"))) << "vendor id " << vendor.value;
    inOrder.push_back(std::stoi(vendor.value, nullptr, 16));
    EXPECT_TRUE(granted.insert(inOrder.back()).second) << "vendor " << vendor.value << " twice";
  }
  EXPECT_EQ(granted, vendorsTheFilterAccepts());

  std::vector<int> mice;
  for (const auto& vendor : kt::device::deviceFacts().vendors)
    if (kt::device::deviceFacts().vendorCountsAs(kt::device::DeviceType::Mouse, vendor.vendorId)) mice.push_back(vendor.vendorId);
  EXPECT_EQ(inOrder, mice) << "the rule is not the device facts' list of mouse vendors";
}

}  // namespace
