#include "shell/desktop_window.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "base/console.h"
#include "shell/desktop_bench_probe.h"
#include "shell/desktop_downloads.h"
#include "shell/desktop_file_chooser.h"
#include "shell/desktop_icon.h"
#include "shell/desktop_link_policy.h"

namespace kt::shell {

namespace {

constexpr int kInnerWidth = 1550;
constexpr int kInnerHeight = 810;
// The views are laid out for this size and up.
constexpr int kMinWidth = 1280;
constexpr int kMinHeight = 720;
// What a window manager's title bar and borders may take beyond the window's own size: GTK
// learns it only once the window is shown.
constexpr int kFrameAllowance = 48;

// Sizes the window for the screen it opens on: 1550 x 810 where the work area holds it, else
// maximized to the work area (so that no part of the page, such as the language menu at the
// top right, opens off-screen); never smaller than 1280 x 720 where the work area holds that.
void fitToScreen(GtkWindow* window) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, kInnerWidth, kInnerHeight + kFrameAllowance};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  const int roomWidth = area.width;
  const int roomHeight = area.height - kFrameAllowance;
  GdkGeometry hints{};
  hints.min_width = std::max(1, std::min(kMinWidth, roomWidth));
  hints.min_height = std::max(1, std::min(kMinHeight, roomHeight));
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(window, std::clamp(roomWidth, hints.min_width, kInnerWidth),
                              std::clamp(roomHeight, hints.min_height, kInnerHeight));
  if (roomWidth < kInnerWidth || roomHeight < kInnerHeight) gtk_window_maximize(window);
}

gboolean onDeleteEvent(GtkWidget* window, GdkEvent*, gpointer) {
  // Closing only hides: the process and the tray icon stay until the tray's quit.
  gtk_widget_hide(window);
  return TRUE;
}

void openExternally(const char* uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    logWarn(std::string("no program opens the link: ") + (error ? error->message : "unknown error"));
    if (error) g_error_free(error);
  }
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses (content types, downloads) keep WebKit's handling
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const guint modifiers = webkit_navigation_action_get_modifiers(action);

  NavigationRequest request;
  request.uri = uri ? uri : "";
  request.newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  request.linkClick = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  request.mouseButton = webkit_navigation_action_get_mouse_button(action);
  request.ctrl = modifiers & GDK_CONTROL_MASK;
  request.shift = modifiers & GDK_SHIFT_MASK;
  request.alt = modifiers & GDK_MOD1_MASK;
  request.meta = modifiers & (GDK_META_MASK | GDK_SUPER_MASK);

  const auto appPort = static_cast<unsigned short>(GPOINTER_TO_UINT(data));
  switch (decideNavigation(request, appPort)) {
    case NavigationVerdict::Allow: webkit_policy_decision_use(decision); break;
    case NavigationVerdict::OpenExternally:
      webkit_policy_decision_ignore(decision);
      openExternally(request.uri.c_str());
      break;
    case NavigationVerdict::Refuse:
      logInfo("navigation refused: " + request.uri);
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  // A refused navigation also ends here; that one was logged when it was refused.
  if (!g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    // Only up to the query: the start address carries the run's token, which is never logged.
    std::string address = uri ? uri : "";
    address = address.substr(0, address.find('?'));
    logWarn("the window could not load " + address + ": " + error->message);
  }
  return FALSE;
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
  logError(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "the web view's process ran out of memory"
                                                              : "the web view's process ended unexpectedly");
}

void setWindowIcon(GtkWindow* window) {
  std::string error;
  GdkPixbuf* icon = decodePicture(appIconBytes(), &error);
  if (!icon) {
    logWarn("the window goes without its icon: " + error);
    return;
  }
  gtk_window_set_icon(window, icon);
  g_object_unref(icon);
}

}  // namespace

// Whether KT508WX_ENGINE_TRY (a comma-separated list, read by bench/desktop_memory to compare
// the engine's own defaults with ours) names `variant`.
static bool engineTry(std::string_view variant) {
  const char* list = std::getenv("KT508WX_ENGINE_TRY");
  if (!list) return false;
  std::string_view rest = list;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    if (rest.substr(0, comma) == variant) return true;
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  return false;
}

void applyEngineSettings(WebKitWebContext* context, WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // Without a GPU the accelerated path composites through Mesa's software GL: the home
  // screen's canvas then runs at a fifth of the display rate and the web process takes about
  // 120 MB more. Drawing in software directly is faster here and costs nothing with a GPU for
  // pages this simple.
  if (!engineTry("accel-default")) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  // Two small local pages: no memory cache worth keeping, and going back must load the home
  // screen afresh (a new session with a fresh device list), never restore a frozen copy.
  if (!engineTry("cache-browser")) webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  if (!engineTry("page-cache")) webkit_settings_set_enable_page_cache(settings, FALSE);
  // Nothing the views do needs WebGL or web audio.
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
}

namespace {

GtkWidget* createWebView(const MainWindowSetup& setup) {
  // The views' storage (cookies of the loopback origin, caches) persists in the user's data
  // folder rather than in WebKit's default place.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", setup.webDataDir.c_str(), "base-cache-directory", setup.webCacheDir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // Exported files go to the download folder; <input type=file> opens our titled chooser.
  handleDownloads(context);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  handleFileChoosers(WEBKIT_WEB_VIEW(view));
  applyEngineSettings(context, WEBKIT_WEB_VIEW(view));
  g_object_unref(context);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), GUINT_TO_POINTER(setup.appPort));
  g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), nullptr);
  return view;
}

// The pages' own background (--bg of the views' style sheet): the window and the view show it
// from the first frame, before the page has painted, instead of the theme's light grey.
constexpr GdkRGBA kPageBackground{0x1a / 255.0, 0x20 / 255.0, 0x2c / 255.0, 1.0};

void paintPageBackground(GtkWidget* window, GtkWidget* view) {
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &kPageBackground);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "window#main { background-color: #1a202c; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

}  // namespace

GtkWidget* createMainWindow(GtkApplication* app, const MainWindowSetup& setup) {
  GtkWidget* window = gtk_application_window_new(app);
  gtk_widget_set_name(window, "main");
  gtk_window_set_role(GTK_WINDOW(window), "main");
  gtk_window_set_title(GTK_WINDOW(window), "KT508WX");
  fitToScreen(GTK_WINDOW(window));
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window), TRUE);
  setWindowIcon(GTK_WINDOW(window));
  g_signal_connect(window, "delete-event", G_CALLBACK(onDeleteEvent), nullptr);

  GtkWidget* view = createWebView(setup);
  paintPageBackground(window, view);
  if (benchProbeRequested()) startBenchProbe(WEBKIT_WEB_VIEW(view));
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), setup.startUrl.c_str());
  return window;
}

void showAndRaise(GtkWidget* window) {
  if (!gtk_widget_get_visible(window)) gtk_widget_show_all(window);
  GdkWindow* surface = gtk_widget_get_window(window);
  if (surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED)) return;
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace kt::shell
