// What the desktop window does with a navigation the web view is about to make: the views
// stay on the application's own origin, and a few kinds of links leave for the system's
// default handler.
#pragma once

#include <string>
#include <string_view>

namespace kt::shell {

enum class NavigationVerdict { Allow, OpenExternally, Refuse };

struct NavigationRequest {
  std::string uri;
  bool newWindow = false;    // target "_blank" or window.open
  bool linkClick = false;    // the user activated a link
  unsigned mouseButton = 0;  // 0: none (keyboard), 1: main, 2: middle, 3: secondary
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool meta = false;
};

// True when `uri` is on http://127.0.0.1:<port> (no user info, nothing else).
bool isAppOrigin(std::string_view uri, unsigned short port);

// True for the schemes the system's handler may receive: http, https, mailto, tel.
bool isExternalScheme(std::string_view uri);

NavigationVerdict decideNavigation(const NavigationRequest& request, unsigned short appPort);

}  // namespace kt::shell
