#include "shell/desktop_key_layout.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "keys/key_layout.h"
#include "shell/desktop_session_layout.h"

namespace kt::shell {

namespace {

// Part `index` of a comma-separated list ("de,us" -> "de").
std::string listItem(const std::string& list, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    start = list.find(',', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return list.substr(start, list.find(',', start) - start);
}

// The X server keeps the names the layout was set from (setxkbmap, the desktop's settings) on
// the root window: rules, model, layouts, variants and options, each ending in a zero byte.
// The group in use picks one of the layouts.
std::optional<std::string> readLayout() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const Atom names = XInternAtom(x, "_XKB_RULES_NAMES", True);
  if (names == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, DefaultRootWindow(x), names, 0, 1024, False, XA_STRING, &type, &format, &count, &after,
                         &data) != Success ||
      !data)
    return std::nullopt;
  std::vector<std::string> fields;
  std::string field;
  for (unsigned long i = 0; i < count; ++i) {
    if (data[i] == 0) {
      fields.push_back(std::move(field));
      field.clear();
    } else {
      field += static_cast<char>(data[i]);
    }
  }
  XFree(data);
  if (fields.size() < 3) return std::nullopt;
  XkbStateRec state{};
  const std::size_t group = XkbGetState(x, XkbUseCoreKbd, &state) == Success ? state.group : 0;
  std::string layout = listItem(fields[2], group);
  if (layout.empty()) layout = listItem(fields[2], 0);
  const std::string variant = fields.size() > 3 ? listItem(fields[3], group) : "";
  if (!variant.empty()) layout += "(" + variant + ")";
  if (!keys::isLayoutName(layout)) return std::nullopt;
  return layout;
}

struct Follower {
  std::function<void(std::optional<std::string>)> changed;
  std::optional<std::string> last;
};

void check(Follower& follower) {
  auto now = readLayout();
  if (now == follower.last) return;
  follower.last = now;
  follower.changed(std::move(now));
}

}  // namespace

void followDesktopLayout(std::function<void(std::optional<std::string>)> changed) {
  // Without an X server (Wayland) the layout's name is the desktop's to tell.
  GdkDisplay* display = gdk_display_get_default();
  if (display && !GDK_IS_X11_DISPLAY(display)) {
    followSessionLayout(std::move(changed));
    return;
  }
  // Lives as long as the program: the keymap's signals call it until the end.
  auto* follower = new Follower{std::move(changed), std::nullopt};
  follower->changed(follower->last = readLayout());
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  if (!keymap) return;
  const auto onChange = +[](GdkKeymap*, gpointer data) { check(*static_cast<Follower*>(data)); };
  // A new layout changes the keys; a switch between the layouts of a list changes the state.
  g_signal_connect(keymap, "keys-changed", G_CALLBACK(onChange), follower);
  g_signal_connect(keymap, "state-changed", G_CALLBACK(onChange), follower);
}

}  // namespace kt::shell
