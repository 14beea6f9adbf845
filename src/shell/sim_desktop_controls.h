// With --simulate, the desktop too can be acted on from standard input, for tests where no
// desktop tells which window is in front (--serve, Xvfb without a window manager):
//   focus [APP...]    the window in front now has these identities (none: a window nobody names)
//   windows [APP...]  the applications with a window open now (their icons from the desktop
//                     entries, as on a desktop)
//   way WAY           the desktop tells the window in front this way (x11, wlroots, kde), or cannot
//                     (gnome-wayland, none)
//   power-saver on|off  the desktop saves power now, or no longer
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app_core.h"
#include "shell/app_icons.h"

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
  if ((command != "focus" && command != "windows" && command != "way") || !core.follower) return false;
  if (command == "way") {
    std::string way;
    words >> way;
    // Only the ways the window knows: a line is no way to put text into the page.
    for (const char* known : {"x11", "wlroots", "kde", "gnome-wayland", "none"})
      if (way == known) core.follower->setWay(way);
    return true;
  }
  std::vector<std::string> apps;
  // A test names a few; the bound keeps a stray line from holding much.
  for (std::string app; words >> app && apps.size() < 32;) apps.push_back(app);
  if (command == "focus") core.follower->focusChanged(std::move(apps));
  else {
    auto icons = appIconDataUrls(apps);
    core.follower->setOpenApps(std::move(apps), std::move(icons));
  }
  return true;
}

}  // namespace kt::shell
