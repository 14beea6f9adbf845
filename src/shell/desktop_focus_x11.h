// The window in front on an X11 desktop: the root window's _NET_ACTIVE_WINDOW, that window's
// WM_CLASS and _NET_WM_PID (the executable's name from /proc), and the applications of
// _NET_CLIENT_LIST. Event-driven: the root window's PropertyNotify, read on GTK's main loop,
// nothing polled. Runs on the GTK thread; the callbacks are called there.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kt::shell {

class X11FocusWatcher {
 public:
  using Identities = std::vector<std::string>;
  // The identities of the window in front (instance, class, executable; empty for none), and
  // the applications with a window open (their WM_CLASS class, each once).
  X11FocusWatcher(std::function<void(Identities)> onFocus, std::function<void(std::vector<std::string>)> onOpenApps);
  ~X11FocusWatcher();
  X11FocusWatcher(const X11FocusWatcher&) = delete;
  X11FocusWatcher& operator=(const X11FocusWatcher&) = delete;

  // False where GDK's display is not X11 (a Wayland session): nothing is watched then.
  bool start();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kt::shell
