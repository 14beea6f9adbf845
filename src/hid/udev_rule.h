// The udev rule that lets the user at the seat open the mouse without root: for each vendor
// that counts as a mouse, a helper reads the hidraw node's report descriptor, and only the
// node that declares the configuration interface is granted. The package installs the rule
// and the helper; the build writes the same rule (packaging/packaging.cmake), which its test
// compares with these lines. The program names the rule in what it says when the mouse
// cannot be opened.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kt::device {

inline constexpr const char* kUdevRuleFile = "70-kt508wx.rules";
// Found by udev in /usr/lib/udev, where the package installs it.
inline constexpr const char* kHidrawProbe = "kt508wx-hidraw-probe";
// What the helper sets: "1" for the configuration interface, "0" for any other node.
inline constexpr const char* kConfigInterfaceProperty = "KT508WX_CONFIG_INTERFACE";
// Where the package installs the helper.
inline constexpr const char* kHidrawProbePath = "/usr/lib/udev/kt508wx-hidraw-probe";

// The rule's lines without its comments: one import of the helper per mouse vendor, in the
// device facts' order, then the one line that grants.
std::string udevRuleLines();

// The folders udev reads rules from, the administrator's first.
std::vector<std::string> udevRuleFolders();

// The path of the rule in the first of `folders` that holds it, or nothing.
std::optional<std::string> installedUdevRule(const std::vector<std::string>& folders = udevRuleFolders());

}  // namespace kt::device
