// The window in front on a wlroots compositor (sway and others): the foreign-toplevel
// management protocol tells each toplevel's app_id and whether it is activated. A connection
// of its own to the compositor, read on GTK's main loop when its socket has something:
// event-driven, nothing polled. Runs on the GTK thread; the callbacks are called there.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kt::shell {

// What the "others" tab says where no watcher started: GNOME on Wayland, which tells no other
// program the window in front ("gnome-wayland"), or "none". From WAYLAND_DISPLAY and
// XDG_CURRENT_DESKTOP (either may be null).
std::string unwatchedWay(const char* waylandDisplay, const char* currentDesktop);

class WlrFocusWatcher {
 public:
  using Identities = std::vector<std::string>;
  // The app_id of the activated toplevel (empty for none), and the app_ids of every toplevel.
  WlrFocusWatcher(std::function<void(Identities)> onFocus, std::function<void(std::vector<std::string>)> onOpenApps);
  ~WlrFocusWatcher();
  WlrFocusWatcher(const WlrFocusWatcher&) = delete;
  WlrFocusWatcher& operator=(const WlrFocusWatcher&) = delete;

  // False without a Wayland compositor, or one that does not offer the protocol.
  bool start();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kt::shell
