// The window in front on KDE Plasma's Wayland session: KWin tells no other program, but runs
// scripts. A small one, written into the runtime folder and loaded over D-Bus (KWin's
// Scripting interface), calls back on the session bus with the active window's class and the
// classes of all windows; only calls whose sender is KWin's own connection are taken. The
// script is unloaded again when the watcher goes. Nothing for the user to install. Runs on
// the GTK thread; the callbacks are called there.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kt::shell {

class KWinFocusWatcher {
 public:
  using Identities = std::vector<std::string>;
  // The identities of the active window (class, name, desktop file; empty for none), and the
  // classes of every window.
  KWinFocusWatcher(std::function<void(Identities)> onFocus, std::function<void(std::vector<std::string>)> onOpenApps);
  ~KWinFocusWatcher();
  KWinFocusWatcher(const KWinFocusWatcher&) = delete;
  KWinFocusWatcher& operator=(const KWinFocusWatcher&) = delete;

  // False outside a Wayland session, without KWin on the session bus, or when it does not run
  // the script. `folder` (the user's own) receives the script.
  bool start(const std::filesystem::path& folder);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kt::shell
