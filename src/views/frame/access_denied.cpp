/*
 * Pairs the refused node with the udev rule details, which stay null and empty on Windows.
 */
#include "views/frame/access_denied.h"

#include "hid/udev_rule.h"

namespace kt::views {

AccessDenied accessDeniedOn(std::string node) {
  AccessDenied denied;
  denied.node = std::move(node);
#ifndef _WIN32
  denied.installedRule = device::installedUdevRule();
  denied.rule = device::udevRuleLines();
#endif
  return denied;
}

}  // namespace kt::views
