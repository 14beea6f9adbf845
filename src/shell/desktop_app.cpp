// `kt508wx` with no subcommand: one GtkApplication (one running copy per session), the main
// window, the tray icon and the core on its own thread.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "context/kv_store.h"
#include "base/console.h"
#include "shell/app_icons.h"
#include "shell/core_thread.h"
#include "shell/desktop_file_chooser.h"
#include "shell/desktop_icon.h"
#include "shell/desktop_focus_kwin.h"
#include "shell/desktop_focus_wlr.h"
#include "shell/desktop_focus_x11.h"
#include "shell/desktop_key_layout.h"
#include "shell/desktop_power.h"
#include "shell/desktop_tray.h"
#include "shell/desktop_window.h"
#include "shell/faces.h"

namespace kt::shell {

namespace {

constexpr const char* kApplicationId = "com.administrator.KT508WX";

struct DesktopShell {
  CoreOptions options;
  std::optional<unsigned short> port;
  GtkApplication* app = nullptr;
  std::filesystem::path dataDir;
  std::unique_ptr<CoreThread> core;
  CoreThread::Started started;
  GtkWidget* window = nullptr;
  std::unique_ptr<Tray> tray;
  std::unique_ptr<WlrFocusWatcher> wlrFocus;
  std::unique_ptr<KWinFocusWatcher> kwinFocus;
  std::unique_ptr<X11FocusWatcher> focus;
  std::unique_ptr<DesktopPowerWatch> power;
  views::TrayState trayState;
  int exitCode = 0;
};

// Runs on a thread that is not GTK's: `work` runs on the GTK thread with the shell.
void onGtkThread(DesktopShell* shell, std::function<void(DesktopShell*)> work) {
  struct Hop {
    DesktopShell* shell;
    std::function<void(DesktopShell*)> work;
  };
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* hop = static_cast<Hop*>(data);
        hop->work(hop->shell);
        return G_SOURCE_REMOVE;
      },
      new Hop{shell, std::move(work)}, [](gpointer data) { delete static_cast<Hop*>(data); });
}

// Runs on the core thread: the tray belongs to the GTK thread, so the change travels there.
void onShellCommand(DesktopShell* shell, const std::string& name, const nlohmann::json& args) {
  auto lang = trayLanguageCommand(name, args);
  if (!lang) return;
  onGtkThread(shell, [lang = std::move(*lang)](DesktopShell* s) {
    if (s->tray) s->tray->updateLanguage(lang);
    if (GtkWidget* view = s->window ? gtk_bin_get_child(GTK_BIN(s->window)) : nullptr)
      setFileChooserLanguage(WEBKIT_WEB_VIEW(view), lang);
  });
}

// The core's word about the watched mice (core thread): the tray shows it once it exists.
void onTrayState(DesktopShell* shell, const views::TrayState& state) {
  onGtkThread(shell, [state](DesktopShell* s) {
    s->trayState = state;
    if (s->tray) s->tray->updateStatus(state.tooltip, state.lines);
  });
}

// A low battery (core thread): the desktop's notification service shows it.
void onDesktopNotice(DesktopShell* shell, const views::DesktopNotice& notice) {
  onGtkThread(shell, [notice](DesktopShell* s) {
    GNotification* notification = g_notification_new(notice.title.c_str());
    g_notification_set_body(notification, notice.body.c_str());
    g_notification_set_priority(notification, G_NOTIFICATION_PRIORITY_HIGH);
    g_application_send_notification(G_APPLICATION(s->app), notice.id.c_str(), notification);
    g_object_unref(notification);
  });
}

void quit(DesktopShell* shell) {
  // The server and the core loop end before the window goes, so no page sees a half-closed
  // core.
  if (shell->core) shell->core->stop();
  if (shell->window) {
    gtk_widget_destroy(shell->window);
    shell->window = nullptr;
  }
  g_application_quit(G_APPLICATION(shell->app));
}

void onQuitAction(GSimpleAction*, GVariant*, gpointer data) { quit(static_cast<DesktopShell*>(data)); }

gboolean onTerminateSignal(gpointer data) {
  quit(static_cast<DesktopShell*>(data));
  return G_SOURCE_REMOVE;
}

// The window in front, for the profiles that follow applications: where the desktop tells.
// A Wayland compositor's way first (wlroots, then KDE Plasma's KWin): under them, X11
// (Xwayland) would tell only of X clients.
void startFocusWatch(DesktopShell* shell) {
  auto* core = shell->core.get();
  const auto onFocus = [core](std::vector<std::string> ids) {
    core->post([ids = std::move(ids)](AppCore& c) mutable {
      if (c.follower) c.follower->focusChanged(std::move(ids));
    });
  };
  const auto onOpenApps = [core](std::vector<std::string> apps) {
    auto icons = appIconDataUrls(apps);
    core->post([apps = std::move(apps), icons = std::move(icons)](AppCore& c) mutable {
      if (c.follower) c.follower->setOpenApps(std::move(apps), std::move(icons));
    });
  };
  const auto way = [core](const char* name) {
    core->post([name](AppCore& c) {
      if (c.follower) c.follower->setWay(name);
    });
  };
  shell->wlrFocus = std::make_unique<WlrFocusWatcher>(onFocus, onOpenApps);
  if (shell->wlrFocus->start()) return way("wlroots");
  shell->wlrFocus.reset();
  const auto runtime = std::filesystem::path(g_get_user_runtime_dir()) / "kt508wx";
  g_mkdir_with_parents(runtime.c_str(), 0700);
  shell->kwinFocus = std::make_unique<KWinFocusWatcher>(onFocus, onOpenApps);
  if (shell->kwinFocus->start(runtime)) return way("kde");
  shell->kwinFocus.reset();
  shell->focus = std::make_unique<X11FocusWatcher>(onFocus, onOpenApps);
  if (shell->focus->start()) return way("x11");
  shell->focus.reset();
  // GNOME on Wayland offers no other program the window in front: the window says so
  // rather than leaving the user guessing.
  const auto unwatched = unwatchedWay(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_CURRENT_DESKTOP"));
  if (unwatched != "none") way("gnome-wayland");
}

// Only the primary copy gets here: a second copy hands over to it and never starts a core.
void onStartup(GApplication* app, gpointer data) {
  auto* shell = static_cast<DesktopShell*>(data);

  // The tray's item and the session bus (org.gtk.Actions) reach the same way out.
  GSimpleAction* quitAction = g_simple_action_new("quit", nullptr);
  g_signal_connect(quitAction, "activate", G_CALLBACK(onQuitAction), shell);
  g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(quitAction));
  g_object_unref(quitAction);
  g_unix_signal_add(SIGINT, onTerminateSignal, shell);
  g_unix_signal_add(SIGTERM, onTerminateSignal, shell);

  try {
    shell->dataDir = resolveDataDir(shell->options);
    shell->core = std::make_unique<CoreThread>(
        shell->options, shell->port,
        [shell](const std::string& name, const nlohmann::json& args) { onShellCommand(shell, name, args); },
        CoreTrayHooks{[shell](const views::TrayState& state) { onTrayState(shell, state); },
                      [shell](const views::DesktopNotice& notice) { onDesktopNotice(shell, notice); }});
    shell->started = shell->core->start();
    startFocusWatch(shell);
  } catch (const std::exception& e) {
    std::cerr << "kt508wx: " << e.what() << "\n";
    shell->core.reset();
    shell->exitCode = 1;
    g_application_quit(app);
  }
}

void setUpTray(DesktopShell* shell) {
  const auto runtimeDir = std::filesystem::path(g_get_user_runtime_dir()) / "kt508wx";
  const auto picture = prepareTrayPicture(appIconBytes(), runtimeDir);
  shell->tray = std::make_unique<Tray>(
      [shell] {
        // Brought back from the tray the window comes forward, also from minimised.
        if (!shell->window) return;
        gtk_widget_show(shell->window);
        gtk_window_present(GTK_WINDOW(shell->window));
      },
      [shell] { g_action_group_activate_action(G_ACTION_GROUP(shell->app), "quit", nullptr); }, picture);
  // In the stored language from the start; later changes come as the views switch.
  shell->tray->updateLanguage(shell->started.language);
  shell->tray->updateStatus(shell->trayState.tooltip.empty() ? kTrayTitle : shell->trayState.tooltip,
                            shell->trayState.lines);
}

// The home screen's animation slows down while the desktop saves power. Without a system bus
// (a container, some test machines) nothing tells, and it never slows.
void followDesktopPower(DesktopShell* shell) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  if (!bus) {
    logInfo(std::string("no system bus, so the power profile is not followed: ") + error->message);
    g_error_free(error);
    return;
  }
  shell->power = std::make_unique<DesktopPowerWatch>(bus, [shell](bool saving) {
    if (shell->core) shell->core->post([saving](AppCore& core) { core.power.set(saving); });
  });
  g_object_unref(bus);
}

// The first start and every later one (a second copy hands over here) end in this handler.
void onActivate(GApplication*, gpointer data) {
  auto* shell = static_cast<DesktopShell*>(data);
  if (shell->exitCode != 0) return;
  if (!shell->window) {
    MainWindowSetup setup;
    setup.startUrl = shell->started.startUrl;
    setup.appPort = shell->started.port;
    setup.webDataDir = shell->dataDir / "webview";
    setup.webCacheDir = shell->dataDir / "webview-cache";
    shell->window = createMainWindow(shell->app, setup);
    setFileChooserLanguage(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(shell->window))), shell->started.language);
    setUpTray(shell);
    followDesktopLayout([shell](std::optional<std::string> layout) {
      if (shell->core) shell->core->setDesktopLayout(std::move(layout));
    });
    followDesktopPower(shell);
  }
  showAndRaise(shell->window);
}

}  // namespace

int runDesktop(const CoreOptions& options, std::optional<unsigned short> port, int, char** argv) {
  // Decided before anything else starts, so a machine without a desktop gets a useful hint
  // instead of a GTK warning.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "kt508wx: no display found (DISPLAY or WAYLAND_DISPLAY is not set, or the display cannot be opened).\n"
                 "Run `kt508wx --serve` to use the configurator in a web browser instead.\n";
    return 1;
  }

  DesktopShell shell;
  shell.options = options;
  shell.port = port;
  shell.app = gtk_application_new(kApplicationId, G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(shell.app, "startup", G_CALLBACK(onStartup), &shell);
  g_signal_connect(shell.app, "activate", G_CALLBACK(onActivate), &shell);

  // Our options were read already, and the running copy ignores a second copy's arguments;
  // GApplication gets the program name only (it would refuse options it does not know).
  char* programOnly[] = {argv[0], nullptr};
  const int status = g_application_run(G_APPLICATION(shell.app), 1, programOnly);

  shell.focus.reset();
  shell.wlrFocus.reset();
  shell.kwinFocus.reset();
  shell.power.reset();
  if (shell.core) shell.core->stop();
  shell.tray.reset();
  g_object_unref(shell.app);
  return shell.exitCode != 0 ? shell.exitCode : status;
}

}  // namespace kt::shell
