// The layout the desktop session types with, for the key labels to follow (GTK thread).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kt::shell {

// Calls `changed` with the session's layout now ("de", "fr(bepo)"; nothing when nobody says)
// and again whenever it changes while the program runs: the X server's layout, or under
// Wayland the one the desktop reports (desktop_session_layout.h).
void followDesktopLayout(std::function<void(std::optional<std::string>)> changed);

}  // namespace kt::shell
