// The udev rule that the package installs must grant exactly the node the program opens: for
// every vendor id whose configuration interface the interface filter accepts, hidraw nodes
// only, the helper decides whether a node is that interface, and only what it marked goes to
// the seat's user (uaccess). The build writes the rule from the device facts, one import per
// vendor that counts as a mouse there, in the facts' order; the program names the same lines.
#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "records/device_facts.h"
#include "hid/hid_registry.h"
#include "hid/udev_rule.h"
#include "temp_dir.h"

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

// The rule's lines without comments and blank lines, as the program names them.
std::string ruleLines(std::istream& in) {
  std::string lines, line;
  while (std::getline(in, line)) {
    auto first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] != '#') lines += line + "\n";
  }
  return lines;
}

TEST(UdevRule, GrantsOnlyTheConfigurationInterfaceOfTheVendorsOfTheInterfaceFilter) {
  std::ifstream file(KT_UDEV_RULE);
  ASSERT_TRUE(file) << "cannot read " << KT_UDEV_RULE;
  auto rules = parseRules(file);
  ASSERT_GE(rules.size(), 2u);

  std::set<int> imported;
  std::vector<int> inOrder;
  for (std::size_t r = 0; r < rules.size(); ++r) {
    std::map<std::string, RuleKey> byKey;
    for (const auto& k : rules[r]) { EXPECT_TRUE(byKey.emplace(k.key, k).second) << "key given twice: " << k.key; }
    // Only hidraw nodes: never the input devices or the whole USB device.
    ASSERT_TRUE(byKey.count("SUBSYSTEM")) << "a rule that does not match hidraw nodes only";
    EXPECT_EQ(byKey["SUBSYSTEM"].op, "==");
    EXPECT_EQ(byKey["SUBSYSTEM"].value, "hidraw");
    const bool last = r + 1 == rules.size();
    if (!last) {
      // A vendor's nodes ask the helper; they are granted nothing here.
      // Not on removal: the node's folder is gone by then.
      EXPECT_EQ(rules[r].size(), 4u) << "an import line matches the action, the subsystem and the vendor, and imports";
      ASSERT_TRUE(byKey.count("ACTION"));
      EXPECT_EQ(byKey["ACTION"].op, "!=");
      EXPECT_EQ(byKey["ACTION"].value, "remove");
      ASSERT_TRUE(byKey.count("ATTRS{idVendor}")) << "a rule that matches no vendor id";
      const auto& vendor = byKey["ATTRS{idVendor}"];
      EXPECT_EQ(vendor.op, "==");
      // udev compares the sysfs text, which is four lower-case hex digits.
      ASSERT_TRUE(std::regex_match(vendor.value, std::regex("[0-9a-f]{4}"))) << "vendor id " << vendor.value;
      ASSERT_TRUE(byKey.count("IMPORT{program}")) << "an import line without the helper";
      EXPECT_EQ(byKey["IMPORT{program}"].op, "=");
      // By its name, found in /usr/lib/udev where the package installs it, on the node's sysfs path.
      EXPECT_EQ(byKey["IMPORT{program}"].value, std::string(kt::device::kHidrawProbe) + " %S%p");
      inOrder.push_back(std::stoi(vendor.value, nullptr, 16));
      EXPECT_TRUE(imported.insert(inOrder.back()).second) << "vendor " << vendor.value << " twice";
      continue;
    }
    // The one grant, after every import: what the helper marked, to the seat's user, and
    // nothing more (no mode, no group, no other program).
    EXPECT_EQ(rules[r].size(), 3u);
    const std::string marked = std::string("ENV{") + kt::device::kConfigInterfaceProperty + "}";
    ASSERT_TRUE(byKey.count(marked)) << "the grant does not depend on the helper's mark";
    EXPECT_EQ(byKey[marked].op, "==");
    EXPECT_EQ(byKey[marked].value, "1");
    ASSERT_TRUE(byKey.count("TAG")) << "the grant without TAG+=\"uaccess\"";
    EXPECT_EQ(byKey["TAG"].op, "+=");
    EXPECT_EQ(byKey["TAG"].value, "uaccess");
  }
  EXPECT_EQ(imported, vendorsTheFilterAccepts());

  std::vector<int> mice;
  for (const auto& vendor : kt::device::deviceFacts().vendors)
    if (kt::device::deviceFacts().vendorCountsAs(kt::device::DeviceType::Mouse, vendor.vendorId))
      mice.push_back(vendor.vendorId);
  EXPECT_EQ(inOrder, mice) << "the rule is not the device facts' list of mouse vendors";

  // What the program shows as the rule to install is this file's rule.
  std::ifstream again(KT_UDEV_RULE);
  EXPECT_EQ(ruleLines(again), kt::device::udevRuleLines());
}

TEST(UdevRule, TheInstalledRuleIsFoundInTheFirstFolderThatHoldsIt) {
  kt::testing::TempDir root;
  const auto admin = root / "etc", package = root / "usr";
  std::filesystem::create_directories(admin);
  std::filesystem::create_directories(package);
  const std::vector<std::string> folders{admin.string(), package.string()};
  EXPECT_EQ(kt::device::installedUdevRule(folders), std::nullopt);
  std::ofstream(package / kt::device::kUdevRuleFile) << kt::device::udevRuleLines();
  EXPECT_EQ(kt::device::installedUdevRule(folders), (package / kt::device::kUdevRuleFile).string());
  std::ofstream(admin / kt::device::kUdevRuleFile) << kt::device::udevRuleLines();
  EXPECT_EQ(kt::device::installedUdevRule(folders), (admin / kt::device::kUdevRuleFile).string());
  // A folder of that name is no rule.
  std::filesystem::remove(admin / kt::device::kUdevRuleFile);
  std::filesystem::create_directory(admin / kt::device::kUdevRuleFile);
  EXPECT_EQ(kt::device::installedUdevRule(folders), (package / kt::device::kUdevRuleFile).string());
}

}  // namespace
