// With --simulate, the desktop too can be acted on from standard input, for tests where no
// desktop tells which window is in front (--serve, Xvfb without a window manager):
//   focus [APP...]    the window in front now has these identities (none: a window nobody names)
//   windows [APP...]  the applications with a window open now
//   power-saver on|off  the desktop saves power now, or no longer
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app_core.h"

namespace kt::shell {

// True when `line` was one of these lines (and the program follows the window in front).
inline bool simulatedDesktopControl(AppCore& core, std::string_view line) {
  std::istringstream words{std::string(line)};
  std::string command;
  words >> command;
  if (command == "power-saver") {
    std::string state;
    words >> state;
    if (state != "on" && state != "off") return false;
    core.power.set(state == "on");
    return true;
  }
  if ((command != "focus" && command != "windows") || !core.follower) return false;
  std::vector<std::string> apps;
  // A test names a few; the bound keeps a stray line from holding much.
  for (std::string app; words >> app && apps.size() < 32;) apps.push_back(app);
  if (command == "focus") core.follower->focusChanged(std::move(apps));
  else core.follower->setOpenApps(std::move(apps));
  return true;
}

}  // namespace kt::shell
