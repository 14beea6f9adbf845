// The tray icon: an application indicator with the one menu item `quit`, whose text follows
// the language the views report.
#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kt::shell {

// "Quit" for exactly "en_US" or "en"; the Chinese text for every other language.
std::string trayQuitLabel(std::string_view lang);

class Tray {
 public:
  // `onQuit` runs on the GTK thread when the user chooses the item `quit`. Without a
  // picture the indicator shows no icon but works otherwise.
  Tray(std::function<void()> onQuit, const std::optional<std::filesystem::path>& picture);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // Replaces the menu by a fresh one whose item text suits `lang`.
  void updateLanguage(std::string_view lang);

  AppIndicator* indicator() const { return indicator_; }
  // The item of the current menu (for tests and diagnostics).
  GtkWidget* quitItem() const { return quitItem_; }

 private:
  static void onItemActivated(GtkMenuItem* item, gpointer self);
  void installMenu(const std::string& text);

  std::function<void()> onQuit_;
  AppIndicator* indicator_ = nullptr;
  GtkWidget* quitItem_ = nullptr;
};

}  // namespace kt::shell
