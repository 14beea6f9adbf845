// The layout the desktop session types with, for the key labels to follow (GTK thread).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kt::shell {

// Calls `changed` with the session's layout now ("de", "fr(bepo)"; nothing when the display
// does not say, as under Wayland) and again whenever it changes while the program runs.
void followDesktopLayout(std::function<void(std::optional<std::string>)> changed);

}  // namespace kt::shell
