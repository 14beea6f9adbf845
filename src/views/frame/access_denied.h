// What the pages say about a granted mouse this user may not open: the node, and the fix that
// fits this machine. With the package's rule installed, udev has not applied it to the node
// yet (applying it again is the fix, and the program notices it); without it, the rule to
// install, as the package would.
#pragma once

#include <optional>
#include <string>

#include "base/records.h"

namespace kt::views {

struct AccessDenied {
  std::string node;
  std::optional<std::string> installedRule;
  std::string rule;

  static constexpr const char* tsName = "AccessDenied";
  static constexpr auto members() {
    return std::tuple{kt::member("node", &AccessDenied::node, "The device node this user may not open."),
                      kt::member("installedRule", &AccessDenied::installedRule,
                                 "The path of the installed udev rule; null when none is installed."),
                      kt::member("rule", &AccessDenied::rule,
                                 "The udev rule's lines to install (empty where the platform has no udev).")};
  }
};

AccessDenied accessDeniedOn(std::string node);

}  // namespace kt::views
