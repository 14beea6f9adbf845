// The tray icon: an application indicator whose menu has `show` (labelled with the
// application's title; brings the window back), one line per watched mouse (its connection and
// battery; choosing it does nothing) and `quit` (whose text follows the language the views
// report). Indicators have no left click: the menu's first item and the indicator's secondary
// activation (a middle click on most hosts) show the window instead. Indicators have no
// tooltip of their own either: hosts show the title there, so the title carries the mice.
#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/tray_shared.h"

namespace kt::shell {

class Tray {
 public:
  // `onShow` and `onQuit` run on the GTK thread when the user chooses their item. Without a
  // picture the indicator shows no icon but works otherwise.
  Tray(std::function<void()> onShow, std::function<void()> onQuit, const std::optional<std::filesystem::path>& picture);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // Replaces the menu by a fresh one whose quit item's text suits `lang`.
  void updateLanguage(std::string_view lang);
  // The mice as the core describes them: the title (the hosts' tooltip) and the menu's lines.
  void updateStatus(const std::string& tooltip, const std::vector<std::string>& lines);

  AppIndicator* indicator() const { return indicator_; }
  // The items of the current menu (for tests and diagnostics).
  GtkWidget* showItem() const { return showItem_; }
  GtkWidget* quitItem() const { return quitItem_; }

 private:
  static void onItemActivated(GtkMenuItem* item, gpointer self);
  void installMenu();

  std::function<void()> onShow_;
  std::function<void()> onQuit_;
  AppIndicator* indicator_ = nullptr;
  GtkWidget* showItem_ = nullptr;
  GtkWidget* quitItem_ = nullptr;
  std::vector<GtkWidget*> statusItems_;
  std::string quitText_ = trayQuitLabel();
  std::vector<std::string> statusLines_;
};

}  // namespace kt::shell
