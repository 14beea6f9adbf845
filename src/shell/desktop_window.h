// The main window: title, size, icon, the web view with its data folder and link policy, and
// closing to the tray.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

namespace kt::shell {

struct MainWindowSetup {
  std::string startUrl;        // the server's URL with the run's token
  unsigned short appPort = 0;  // the views' origin is http://127.0.0.1:<appPort>
  std::filesystem::path webDataDir;
  std::filesystem::path webCacheDir;
};

// Builds window `main` for `app` and starts loading the views. The window hides instead of
// closing; it is shown by the caller.
GtkWidget* createMainWindow(GtkApplication* app, const MainWindowSetup& setup);

// The engine settings of the window's web view (also the benchmark's bare window's).
void applyEngineSettings(WebKitWebContext* context, WebKitWebView* view);

// Shows a hidden window, then brings it to front unless it is minimized (a minimized window
// stays so, as the user left it).
void showAndRaise(GtkWidget* window);

}  // namespace kt::shell
