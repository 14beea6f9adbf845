#include "shell/desktop_focus_wlr.h"

#include <glib-unix.h>
#include <wayland-client.h>

#include <algorithm>
#include <map>

#include "base/console.h"
#include "context/app_rules.h"

namespace kt::shell {

namespace {

// The client side of the protocol "wlr-foreign-toplevel-management-unstable-v1" (version 3),
// written from its published description: the requests and events in their order, with
// their argument signatures, as libwayland's marshalling reads them.
extern const wl_interface kHandleInterface;

const wl_interface* const kNewHandle[] = {&kHandleInterface};
const wl_interface* const kSeat[] = {&wl_seat_interface};
const wl_interface* const kRectangle[] = {&wl_surface_interface, nullptr, nullptr, nullptr, nullptr};
const wl_interface* const kOutput[] = {&wl_output_interface};
const wl_interface* const kParent[] = {&kHandleInterface};

const wl_message kManagerRequests[] = {{"stop", "", nullptr}};
const wl_message kManagerEvents[] = {
    {"toplevel", "n", const_cast<const wl_interface**>(kNewHandle)},
    {"finished", "", nullptr},
};
const wl_message kHandleRequests[] = {
    {"set_maximized", "", nullptr},
    {"unset_maximized", "", nullptr},
    {"set_minimized", "", nullptr},
    {"unset_minimized", "", nullptr},
    {"activate", "o", const_cast<const wl_interface**>(kSeat)},
    {"close", "", nullptr},
    {"set_rectangle", "oiiii", const_cast<const wl_interface**>(kRectangle)},
    {"destroy", "", nullptr},
    {"set_fullscreen", "2?o", const_cast<const wl_interface**>(kOutput)},
    {"unset_fullscreen", "2", nullptr},
};
const wl_message kHandleEvents[] = {
    {"title", "s", nullptr},
    {"app_id", "s", nullptr},
    {"output_enter", "o", const_cast<const wl_interface**>(kOutput)},
    {"output_leave", "o", const_cast<const wl_interface**>(kOutput)},
    {"state", "a", nullptr},
    {"done", "", nullptr},
    {"closed", "", nullptr},
    {"parent", "3?o", const_cast<const wl_interface**>(kParent)},
};

const wl_interface kManagerInterface = {"zwlr_foreign_toplevel_manager_v1", 3, 1, kManagerRequests, 2, kManagerEvents};
const wl_interface kHandleInterface = {"zwlr_foreign_toplevel_handle_v1", 3, 10, kHandleRequests, 8, kHandleEvents};

constexpr uint32_t kHandleDestroy = 7;
constexpr uint32_t kStateActivated = 2;

// The events' handlers, in the events' order (libwayland calls them through this table).
struct ManagerListener {
  void (*toplevel)(void*, wl_proxy*, wl_proxy*);
  void (*finished)(void*, wl_proxy*);
};
struct HandleListener {
  void (*title)(void*, wl_proxy*, const char*);
  void (*appId)(void*, wl_proxy*, const char*);
  void (*outputEnter)(void*, wl_proxy*, wl_proxy*);
  void (*outputLeave)(void*, wl_proxy*, wl_proxy*);
  void (*state)(void*, wl_proxy*, wl_array*);
  void (*done)(void*, wl_proxy*);
  void (*closed)(void*, wl_proxy*);
  void (*parent)(void*, wl_proxy*, wl_proxy*);
};

}  // namespace

struct WlrFocusWatcher::State {
  struct Toplevel {
    std::string appId, pendingAppId;
    bool activated = false, pendingActivated = false;
  };
  std::function<void(Identities)> onFocus;
  std::function<void(std::vector<std::string>)> onOpenApps;
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_proxy* manager = nullptr;
  guint source = 0;
  std::map<wl_proxy*, Toplevel> toplevels;
  Identities lastFocus;
  bool sentOnce = false;
  std::vector<std::string> lastApps;

  void tell() {
    Identities focus;
    std::vector<std::string> apps;
    for (const auto& [proxy, t] : toplevels) {
      // Any client names itself as it likes: a name no rule could hold is not passed on.
      if (!context::isAppIdentity(t.appId)) continue;
      if (t.activated && focus.empty()) focus.push_back(t.appId);
      if (std::find(apps.begin(), apps.end(), t.appId) == apps.end()) apps.push_back(t.appId);
    }
    std::sort(apps.begin(), apps.end());
    if (!sentOnce || focus != lastFocus) {
      sentOnce = true;
      lastFocus = focus;
      onFocus(std::move(focus));
    }
    if (apps != lastApps) {
      lastApps = apps;
      onOpenApps(std::move(apps));
    }
  }
};

namespace {

using State = WlrFocusWatcher::State;

void ignoreText(void*, wl_proxy*, const char*) {}
void ignoreObject(void*, wl_proxy*, wl_proxy*) {}

const HandleListener kHandleListener = {
    ignoreText,
    [](void* data, wl_proxy* handle, const char* appId) {
      static_cast<State*>(data)->toplevels[handle].pendingAppId = appId ? appId : "";
    },
    ignoreObject,
    ignoreObject,
    [](void* data, wl_proxy* handle, wl_array* states) {
      bool activated = false;
      const auto* items = static_cast<const uint32_t*>(states->data);
      for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
        activated = activated || items[i] == kStateActivated;
      static_cast<State*>(data)->toplevels[handle].pendingActivated = activated;
    },
    // The compositor's word on a toplevel holds from its "done" on.
    [](void* data, wl_proxy* handle) {
      auto& s = *static_cast<State*>(data);
      auto& t = s.toplevels[handle];
      t.appId = t.pendingAppId;
      t.activated = t.pendingActivated;
      s.tell();
    },
    [](void* data, wl_proxy* handle) {
      auto& s = *static_cast<State*>(data);
      s.toplevels.erase(handle);
      wl_proxy_marshal_flags(handle, kHandleDestroy, nullptr, wl_proxy_get_version(handle), WL_MARSHAL_FLAG_DESTROY);
      s.tell();
    },
    ignoreObject,
};

const ManagerListener kManagerListener = {
    [](void* data, wl_proxy*, wl_proxy* handle) {
      auto& s = *static_cast<State*>(data);
      s.toplevels[handle];
      wl_proxy_add_listener(handle, reinterpret_cast<void (**)(void)>(const_cast<HandleListener*>(&kHandleListener)),
                            data);
    },
    [](void* data, wl_proxy*) {
      // The compositor stops telling: nothing is in front that we know of.
      auto& s = *static_cast<State*>(data);
      s.toplevels.clear();
      s.tell();
    },
};

const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
      auto& s = *static_cast<State*>(data);
      if (s.manager || std::string_view(interface) != kManagerInterface.name) return;
      s.manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, std::min(version, 3u)));
      wl_proxy_add_listener(s.manager,
                            reinterpret_cast<void (**)(void)>(const_cast<ManagerListener*>(&kManagerListener)), data);
    },
    [](void*, wl_registry*, uint32_t) {},
};

gboolean onReadable(gint, GIOCondition condition, gpointer data) {
  auto& s = *static_cast<State*>(data);
  if ((condition & (G_IO_ERR | G_IO_HUP)) || wl_display_dispatch(s.display) < 0) {
    logWarn("the compositor closed the connection: the window in front is no longer followed");
    s.toplevels.clear();
    s.tell();
    s.source = 0;
    return G_SOURCE_REMOVE;
  }
  wl_display_flush(s.display);
  return G_SOURCE_CONTINUE;
}

}  // namespace

std::string unwatchedWay(const char* waylandDisplay, const char* currentDesktop) {
  // XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
  std::string_view desktops = currentDesktop ? currentDesktop : "";
  bool gnome = false;
  for (std::size_t start = 0; start <= desktops.size();) {
    const auto end = std::min(desktops.find(':', start), desktops.size());
    gnome = gnome || desktops.substr(start, end - start) == "GNOME";
    start = end + 1;
  }
  return waylandDisplay && *waylandDisplay && gnome ? "gnome-wayland" : "none";
}

WlrFocusWatcher::WlrFocusWatcher(std::function<void(Identities)> onFocus,
                                 std::function<void(std::vector<std::string>)> onOpenApps)
    : state_(std::make_unique<State>()) {
  state_->onFocus = std::move(onFocus);
  state_->onOpenApps = std::move(onOpenApps);
}

WlrFocusWatcher::~WlrFocusWatcher() {
  auto& s = *state_;
  if (s.source) g_source_remove(s.source);
  if (!s.display) return;
  for (auto& [handle, t] : s.toplevels)
    wl_proxy_marshal_flags(handle, kHandleDestroy, nullptr, wl_proxy_get_version(handle), WL_MARSHAL_FLAG_DESTROY);
  if (s.manager) wl_proxy_destroy(s.manager);
  if (s.registry) wl_registry_destroy(s.registry);
  wl_display_disconnect(s.display);
}

bool WlrFocusWatcher::start() {
  auto& s = *state_;
  s.display = wl_display_connect(nullptr);
  if (!s.display) return false;
  s.registry = wl_display_get_registry(s.display);
  wl_registry_add_listener(s.registry, &kRegistryListener, &s);
  // The globals, then the toplevels there are now.
  if (wl_display_roundtrip(s.display) < 0 || !s.manager || wl_display_roundtrip(s.display) < 0) {
    for (auto& [handle, t] : s.toplevels) wl_proxy_destroy(handle);
    s.toplevels.clear();
    if (s.manager) wl_proxy_destroy(s.manager);
    wl_registry_destroy(s.registry);
    wl_display_disconnect(s.display);
    s.manager = nullptr;
    s.registry = nullptr;
    s.display = nullptr;
    return false;
  }
  s.tell();
  s.source = g_unix_fd_add(wl_display_get_fd(s.display), static_cast<GIOCondition>(G_IO_IN | G_IO_ERR | G_IO_HUP),
                           onReadable, &s);
  logInfo("following the window in front through the wlroots foreign-toplevel protocol");
  return true;
}

}  // namespace kt::shell
