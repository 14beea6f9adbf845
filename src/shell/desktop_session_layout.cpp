/*
 * Finds the keyboard layout by asking several sources in turn and passes it on as a name such as
 * "de(nodeadkeys)". The parsers for input sources, name lists and kxkbrc text all end in checked,
 * so a malformed name becomes "nothing" instead of reaching the callback. followSessionLayout
 * reports once at the start; later GNOME signals go through tell, which repeats the whole search
 * and stays silent when the result is the same.
 */
#include "shell/desktop_session_layout.h"

#include <gio/gio.h>
#include <glib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "keys/key_layout.h"

namespace kt::shell {

namespace {

// Without a comma, find gives npos and the whole list is the item. The result points into the
// caller's text.
std::string_view firstItem(std::string_view list) { return list.substr(0, list.find(',')); }

// Stripping "\r" as well lets files with CRLF line ends parse. For " de\r" the first kept index is
// 1 and the last 2, so the length is 2 - 1 + 1 = 2.
std::string trimmed(std::string_view text) {
  const auto start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  return std::string(text.substr(start, text.find_last_not_of(" \t\r") - start + 1));
}

std::optional<std::string> checked(std::string layout) {
  if (layout.empty() || !keys::isLayoutName(layout)) return std::nullopt;
  return layout;
}

constexpr const char* kInputSources = "org.gnome.desktop.input-sources";

// GSettings aborts the program on a schema that is not installed or a key it lacks, so both are
// looked up before g_settings_new. Null means that GNOME's settings cannot be used here.
GSettings* gnomeInputSources() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kInputSources, TRUE) : nullptr;
  if (!schema) return nullptr;
  const bool complete =
      g_settings_schema_has_key(schema, "sources") && g_settings_schema_has_key(schema, "mru-sources");
  g_settings_schema_unref(schema);
  return complete ? g_settings_new(kInputSources) : nullptr;
}

// The source in use is the first of the most recently used; before the user switched once,
// the first configured one.
std::optional<std::string> gnomeLayout(GSettings* settings) {
  // The first key with any entry decides, even if that entry has no layout: an input method at the
  // head of mru-sources gives nothing, and "sources" is not consulted.
  for (const char* key : {"mru-sources", "sources"}) {
    GVariant* list = g_settings_get_value(settings, key);
    std::optional<std::string> layout;
    if (g_variant_n_children(list) > 0) {
      const char* type = nullptr;
      const char* id = nullptr;
      // "&s" lends pointers into the list, so the layout must be built before the list is
      // released.
      g_variant_get_child(list, 0, "(&s&s)", &type, &id);
      layout = layoutOfInputSource(type, id);
    }
    const bool any = g_variant_n_children(list) > 0;
    g_variant_unref(list);
    if (any) return layout;
  }
  return std::nullopt;
}

std::optional<std::string> kdeLayout() {
  const std::string file = std::string(g_get_user_config_dir()) + "/kxkbrc";
  std::ifstream in(file);
  if (!in) return std::nullopt;
  // The file is a few lines; a bound keeps a strange one from being read whole.
  std::string text(64 * 1024, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer leaves zero bytes behind the text; gcount cuts them off.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return layoutOfKxkbrc(text);
}

struct SessionFollower {
  std::function<void(std::optional<std::string>)> changed;
  GSettings* gnome = nullptr;
  std::optional<std::string> last;
};

// A source that yields no valid name falls through to the next one, so a GNOME input method still
// lets the environment and then kxkbrc answer.
std::optional<std::string> sessionLayout(SessionFollower& follower) {
  if (follower.gnome)
    if (auto layout = gnomeLayout(follower.gnome)) return layout;
  if (const char* layouts = std::getenv("XKB_DEFAULT_LAYOUT")) {
    const char* variants = std::getenv("XKB_DEFAULT_VARIANT");
    if (auto layout = layoutOfNames(layouts, variants ? variants : "")) return layout;
  }
  return kdeLayout();
}

void tell(SessionFollower& follower) {
  auto now = sessionLayout(follower);
  // One switch can change both watched keys and so signal twice; the comparison keeps the second
  // from being passed on.
  if (now == follower.last) return;
  follower.last = now;
  follower.changed(std::move(now));
}

}  // namespace

// Only the first variant belongs to the first layout: "de,us" with ",dvorak" has an empty first
// variant and gives plain "de", without parentheses.
std::optional<std::string> layoutOfNames(std::string_view layouts, std::string_view variants) {
  std::string layout = trimmed(firstItem(layouts));
  const std::string variant = trimmed(firstItem(variants));
  if (!variant.empty()) layout += "(" + variant + ")";
  return checked(std::move(layout));
}

std::optional<std::string> layoutOfInputSource(std::string_view type, std::string_view id) {
  if (type != "xkb") return std::nullopt;
  const auto plus = id.find('+');
  if (plus == std::string_view::npos) return checked(std::string(id));
  return layoutOfNames(id.substr(0, plus), id.substr(plus + 1));
}

// Keys count only inside [Layout], and a repeated key overwrites the earlier value. Use starts as
// false, so a file without that key gives nothing whatever its lists hold.
std::optional<std::string> layoutOfKxkbrc(const std::string& text) {
  std::istringstream lines(text);
  bool inLayout = false, use = false;
  std::string layouts, variants;
  for (std::string line; std::getline(lines, line);) {
    const auto entry = trimmed(line);
    if (entry.starts_with("[")) {
      inLayout = entry == "[Layout]";
      continue;
    }
    const auto equals = entry.find('=');
    if (!inLayout || equals == std::string::npos) continue;
    const auto key = trimmed(std::string_view(entry).substr(0, equals));
    const auto value = trimmed(std::string_view(entry).substr(equals + 1));
    if (key == "Use") use = value == "true";
    else if (key == "LayoutList") layouts = value;
    else if (key == "VariantList") variants = value;
  }
  if (!use) return std::nullopt;
  return layoutOfNames(layouts, variants);
}

void followSessionLayout(std::function<void(std::optional<std::string>)> changed) {
  // Lives as long as the program: the settings' signal calls it until the end.
  auto* follower = new SessionFollower{std::move(changed), gnomeInputSources(), std::nullopt};
  // Filling last before the first report gives tell its baseline; this first call is made even
  // when there is no layout.
  follower->last = sessionLayout(*follower);
  follower->changed(follower->last);
  if (!follower->gnome) return;
  const auto onChange = +[](GSettings*, const char*, gpointer data) { tell(*static_cast<SessionFollower*>(data)); };
  g_signal_connect(follower->gnome, "changed::mru-sources", G_CALLBACK(onChange), follower);
  g_signal_connect(follower->gnome, "changed::sources", G_CALLBACK(onChange), follower);
}

}  // namespace kt::shell
