/*
 * Learns the active window and the open windows from KWin by loading a small script into it that
 * calls back over the session bus. `start()` finds KWin's bus name, registers an object for the
 * callbacks, writes the script to a file and has KWin load and run it. The script's calls arrive
 * in `onMethod()`, which checks the sender and hands the strings to `State`. `State` drops
 * duplicates and repeated reports before it calls the two handlers. The destructor unloads the
 * script and unregisters the object.
 */
#include "shell/desktop_focus_kwin.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/console.h"
#include "context/app_rules.h"

namespace kt::shell {

namespace {

constexpr const char* kKWin = "org.kde.KWin";
constexpr const char* kScriptName = "kt508wx-focus";
constexpr const char* kPath = "/com/administrator/KT508WX/Focus";
constexpr const char* kInterface = "com.administrator.KT508WX.Focus";
constexpr int kTimeoutMs = 3000;

constexpr const char* kIntrospection =
    "<node><interface name='com.administrator.KT508WX.Focus'>"
    "<method name='Activated'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/></method>"
    "<method name='Windows'><arg type='s' direction='in'/></method>"
    "</interface></node>";

// KWin 6 names windows "window", KWin 5 "client": the script takes whichever there is.
std::string scriptText(const std::string& service) {
  // Besides connecting to the signals, the script reports once at the end, so the state at load
  // time is known without waiting for a change. With no active window it sends three empty
  // strings. The window classes travel as one string joined by line breaks, which
  // `State::windows()` splits again.
  std::ostringstream js;
  js << "// Tells kt508wx which window is active; written and loaded by kt508wx, unloaded when it ends.\n"
        "(function () {\n"
        "  var service = \""
     << service << "\", path = \"" << kPath << "\", iface = \"" << kInterface
     << "\";\n"
        "  function text(value) { return value ? String(value) : \"\"; }\n"
        "  function windows() { return workspace.windowList ? workspace.windowList() : workspace.clientList(); }\n"
        "  function tellActive(w) {\n"
        "    callDBus(service, path, iface, \"Activated\", w ? text(w.resourceClass) : \"\",\n"
        "             w ? text(w.resourceName) : \"\", w ? text(w.desktopFileName) : \"\");\n"
        "  }\n"
        "  function tellWindows() {\n"
        "    var all = windows(), classes = [];\n"
        "    for (var i = 0; i < all.length; ++i) if (all[i].resourceClass) classes.push(text(all[i].resourceClass));\n"
        "    callDBus(service, path, iface, \"Windows\", classes.join(\"\\n\"));\n"
        "  }\n"
        "  (workspace.windowActivated || workspace.clientActivated).connect(tellActive);\n"
        "  (workspace.windowAdded || workspace.clientAdded).connect(tellWindows);\n"
        "  (workspace.windowRemoved || workspace.clientRemoved).connect(tellWindows);\n"
        "  tellWindows();\n"
        "  tellActive(workspace.activeWindow || workspace.activeClient);\n"
        "})();\n";
  return js.str();
}

// Either sign is enough: a session type of "wayland" or a non-empty WAYLAND_DISPLAY.
bool waylandSession() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return (type && std::string_view(type) == "wayland") || (display && *display);
}

}  // namespace

struct KWinFocusWatcher::State {
  std::function<void(Identities)> onFocus;
  std::function<void(std::vector<std::string>)> onOpenApps;
  GDBusConnection* bus = nullptr;
  // KWin's unique bus name as found by `start()`; `onMethod()` compares each caller with it.
  std::string kwinOwner;
  guint registration = 0;
  bool loaded = false;
  Identities lastFocus;
  // Lets the first report through even when it is empty and so equal to the initial `lastFocus`.
  bool sentOnce = false;
  std::vector<std::string> lastApps;

  // Calls KWin and blocks the calling thread for at most `kTimeoutMs`. The caller owns the
  // returned variant and must unref it; a failure is logged and gives null. A null `reply` accepts
  // any reply type.
  GVariant* call(const char* path, const char* interface, const char* method, GVariant* args, const char* reply) {
    GError* error = nullptr;
    GVariant* result =
        g_dbus_connection_call_sync(bus, kKWin, path, interface, method, args, reply ? G_VARIANT_TYPE(reply) : nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, &error);
    if (error) {
      logInfo(std::string("KWin's ") + method + ": " + error->message);
      g_error_free(error);
    }
    return result;
  }

  // Gathers the window's names in the order class, name, desktop file, leaving out refused and
  // repeated ones. If "app", "app" and "org.app" are all accepted, the result is {"app",
  // "org.app"}. The order is part of the comparison with the last report.
  void activated(const char* klass, const char* name, const char* desktopFile) {
    Identities ids;
    for (const char* id : {klass, name, desktopFile})
      if (context::isAppIdentity(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.emplace_back(id);
    if (sentOnce && ids == lastFocus) return;
    sentOnce = true;
    lastFocus = ids;
    onFocus(std::move(ids));
  }

  // Splits at line breaks, then sorts, so a mere change in window order is not reported. For
  // "b\na\nb" the pieces start at 0, 2 and 4, the second "b" is dropped and the result is {"a",
  // "b"}. `lastApps` starts out empty, so an empty first list is not reported.
  void windows(std::string_view classes) {
    std::vector<std::string> apps;
    // A list longer than anyone's desktop is cut, as the X11 client list is.
    for (std::size_t start = 0; start <= classes.size() && apps.size() < 4096;) {
      // The last piece has no line break after it: `find` then gives npos, which is cut to the
      // length, and the next `start` lies past the end and finishes the loop.
      const auto end = std::min(classes.find('\n', start), classes.size());
      std::string app(classes.substr(start, end - start));
      if (context::isAppIdentity(app) && std::find(apps.begin(), apps.end(), app) == apps.end())
        apps.push_back(std::move(app));
      start = end + 1;
    }
    std::sort(apps.begin(), apps.end());
    if (apps == lastApps) return;
    lastApps = apps;
    onOpenApps(std::move(apps));
  }
};

namespace {

void onMethod(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto& s = *static_cast<KWinFocusWatcher::State*>(data);
  // Anyone on the session bus may call: only KWin tells which window is in front.
  if (!sender || s.kwinOwner != sender) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                               "only KWin tells the window in front");
    return;
  }
  if (std::string_view(method) == "Activated") {
    const gchar *klass = nullptr, *name = nullptr, *desktopFile = nullptr;
    // The "&s" form lends pointers into `parameters` instead of copying, so they hold only during
    // this call; `activated()` makes its own strings.
    g_variant_get(parameters, "(&s&s&s)", &klass, &name, &desktopFile);
    s.activated(klass, name, desktopFile);
  } else {
    const gchar* classes = nullptr;
    g_variant_get(parameters, "(&s)", &classes);
    s.windows(classes);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

const GDBusInterfaceVTable kVTable = {onMethod, nullptr, nullptr, {}};

}  // namespace

KWinFocusWatcher::KWinFocusWatcher(std::function<void(Identities)> onFocus,
                                   std::function<void(std::vector<std::string>)> onOpenApps)
    : state_(std::make_unique<State>()) {
  state_->onFocus = std::move(onFocus);
  state_->onOpenApps = std::move(onOpenApps);
}

// Also cleans up after a `start()` that gave up halfway: each step is undone only if it was
// reached. The object is unregistered while `state_` still exists, because the registration holds
// a pointer to it.
KWinFocusWatcher::~KWinFocusWatcher() {
  auto& s = *state_;
  if (!s.bus) return;
  if (s.loaded) {
    if (auto* r =
            s.call("/Scripting", "org.kde.kwin.Scripting", "unloadScript", g_variant_new("(s)", kScriptName), nullptr))
      g_variant_unref(r);
  }
  if (s.registration) g_dbus_connection_unregister_object(s.bus, s.registration);
  g_object_unref(s.bus);
}

// False means this way does not work here and the caller may try another; what was set up until
// then stays until the destructor. The bus calls are synchronous, so this can hold up the calling
// thread. `folder` must already exist, since only the file is created.
bool KWinFocusWatcher::start(const std::filesystem::path& folder) {
  auto& s = *state_;
  if (!waylandSession()) return false;
  s.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!s.bus) return false;
  GVariant* owner = g_dbus_connection_call_sync(
      s.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
      g_variant_new("(s)", kKWin), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr);
  if (!owner) return false;  // no KWin: not Plasma
  const gchar* ownerName = nullptr;
  g_variant_get(owner, "(&s)", &ownerName);
  // Copied before the reply is released, as `ownerName` points into it.
  s.kwinOwner = ownerName;
  g_variant_unref(owner);

  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // Registered before the script runs, because the script makes its first calls straight away.
  s.registration = g_dbus_connection_register_object(s.bus, kPath, node->interfaces[0], &kVTable, &s, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  const auto script = folder / "kwin-focus.js";
  {
    // The inner block closes the stream, and with it flushes the file, before KWin, another
    // process, is asked to read it.
    std::ofstream out(script, std::ios::trunc);
    // The script calls back to this connection's unique name, so no well-known name has to be
    // owned for it.
    out << scriptText(g_dbus_connection_get_unique_name(s.bus));
    if (!out) {
      logWarn("the KWin script could not be written to " + script.string());
      return false;
    }
  }
  // A copy of ours that ended without unloading it left its script behind.
  if (auto* r =
          s.call("/Scripting", "org.kde.kwin.Scripting", "unloadScript", g_variant_new("(s)", kScriptName), nullptr))
    g_variant_unref(r);
  GVariant* loaded = s.call("/Scripting", "org.kde.kwin.Scripting", "loadScript",
                            g_variant_new("(ss)", script.c_str(), kScriptName), "(i)");
  // Stays -1 when the call fails, so a failed call and a negative id from KWin end the same way
  // below.
  int id = -1;
  if (loaded) {
    g_variant_get(loaded, "(i)", &id);
    g_variant_unref(loaded);
  }
  if (id < 0) return false;
  // Set before the script is run, so the destructor unloads it even if neither path below works.
  s.loaded = true;
  // KWin 5.21 and later put the script at /Scripting/Script<id>, earlier ones at /<id>.
  for (const auto& path : {"/Scripting/Script" + std::to_string(id), "/" + std::to_string(id)})
    if (auto* ran = s.call(path.c_str(), "org.kde.kwin.Script", "run", nullptr, nullptr)) {
      g_variant_unref(ran);
      logInfo("following the window in front through KWin (a script of ours)");
      return true;
    }
  return false;
}

}  // namespace kt::shell
