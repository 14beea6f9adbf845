#include "shell/desktop_focus_x11.h"

// Before X11's headers, whose macros (None) would rewrite its names.
#include "context/app_rules.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <fstream>

#include "base/console.h"

namespace kt::shell {

struct X11FocusWatcher::State {
  std::function<void(Identities)> onFocus;
  std::function<void(std::vector<std::string>)> onOpenApps;
  GdkDisplay* gdkDisplay = nullptr;
  Display* display = nullptr;
  Window root = 0;
  GdkWindow* rootWindow = nullptr;
  Atom activeWindow = 0;
  Atom clientList = 0;
  Atom wmPid = 0;
  Identities last;
  bool sentOnce = false;
  std::vector<std::string> lastApps;
};

namespace {

// One property of `window` as a list of 32-bit items (X delivers them in longs).
std::vector<unsigned long> longs(Display* display, Window window, Atom property, Atom type) {
  std::vector<unsigned long> out;
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // At most 4096 items: a client list longer than that is not a desktop anyone uses.
  if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format, &count, &after,
                         &data) == Success &&
      data && format == 32 && actualType == type) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    out.assign(items, items + count);
  }
  if (data) XFree(data);
  return out;
}

// Any client names its windows as it likes: a name no rule could hold is not passed on.
void addOnce(X11FocusWatcher::Identities& ids, std::string id) {
  if (!context::isAppIdentity(id) || std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  ids.push_back(std::move(id));
}

// The executable's name of a process of this machine (a remote client's pid names nothing
// here, but then its WM_CLASS still does).
std::string processName(unsigned long pid) {
  if (pid == 0) return {};
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

X11FocusWatcher::Identities identitiesOf(X11FocusWatcher::State& s, Window window, bool withProcess) {
  X11FocusWatcher::Identities ids;
  if (window == 0) return ids;
  XClassHint hint{};
  if (XGetClassHint(s.display, window, &hint)) {
    if (hint.res_name) addOnce(ids, hint.res_name);
    if (hint.res_class) addOnce(ids, hint.res_class);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  if (withProcess) {
    auto pid = longs(s.display, window, s.wmPid, XA_CARDINAL);
    if (!pid.empty()) addOnce(ids, processName(pid[0]));
  }
  return ids;
}

void readFocus(X11FocusWatcher::State& s) {
  gdk_x11_display_error_trap_push(s.gdkDisplay);  // the window may be gone already
  auto active = longs(s.display, s.root, s.activeWindow, XA_WINDOW);
  auto ids = identitiesOf(s, active.empty() ? 0 : active[0], true);
  gdk_x11_display_error_trap_pop_ignored(s.gdkDisplay);
  if (s.sentOnce && ids == s.last) return;
  s.sentOnce = true;
  s.last = ids;
  s.onFocus(std::move(ids));
}

void readClients(X11FocusWatcher::State& s) {
  gdk_x11_display_error_trap_push(s.gdkDisplay);
  std::vector<std::string> apps;
  for (auto window : longs(s.display, s.root, s.clientList, XA_WINDOW)) {
    auto ids = identitiesOf(s, window, false);
    // The class names the application ("Firefox"); the instance, when it has no class.
    if (!ids.empty()) addOnce(apps, ids.size() > 1 ? ids[1] : ids[0]);
  }
  gdk_x11_display_error_trap_pop_ignored(s.gdkDisplay);
  std::sort(apps.begin(), apps.end());
  if (apps == s.lastApps) return;
  s.lastApps = apps;
  s.onOpenApps(std::move(apps));
}

GdkFilterReturn onRootEvent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto& s = *static_cast<X11FocusWatcher::State*>(data);
  const auto* event = static_cast<XEvent*>(xevent);
  if (event->type == PropertyNotify && event->xproperty.window == s.root) {
    if (event->xproperty.atom == s.activeWindow) readFocus(s);
    if (event->xproperty.atom == s.clientList) readClients(s);
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace

X11FocusWatcher::X11FocusWatcher(std::function<void(Identities)> onFocus,
                                 std::function<void(std::vector<std::string>)> onOpenApps)
    : state_(std::make_unique<State>()) {
  state_->onFocus = std::move(onFocus);
  state_->onOpenApps = std::move(onOpenApps);
}

X11FocusWatcher::~X11FocusWatcher() {
  if (state_->rootWindow) gdk_window_remove_filter(state_->rootWindow, onRootEvent, state_.get());
}

bool X11FocusWatcher::start() {
  auto* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  auto& s = *state_;
  s.gdkDisplay = display;
  s.display = gdk_x11_display_get_xdisplay(display);
  s.rootWindow = gdk_get_default_root_window();
  s.root = gdk_x11_window_get_xid(s.rootWindow);
  s.activeWindow = XInternAtom(s.display, "_NET_ACTIVE_WINDOW", False);
  s.clientList = XInternAtom(s.display, "_NET_CLIENT_LIST", False);
  s.wmPid = XInternAtom(s.display, "_NET_WM_PID", False);
  // Property changes added to what this connection selects on the root already (GDK's own
  // bits, which it set outside its event mask, stay).
  XWindowAttributes attributes{};
  XGetWindowAttributes(s.display, s.root, &attributes);
  XSelectInput(s.display, s.root, attributes.your_event_mask | PropertyChangeMask);
  gdk_window_add_filter(s.rootWindow, onRootEvent, &s);
  readFocus(s);
  readClients(s);
  logInfo("following the window in front through X11");
  return true;
}

}  // namespace kt::shell
