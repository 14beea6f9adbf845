// The layout a Wayland session reports: GNOME's input sources (followed as they change), the
// compositor's XKB_DEFAULT_* names, KDE's kxkbrc.
#include "shell/desktop_session_layout.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdlib>
#include <vector>

namespace kt::shell {
namespace {

using Layout = std::optional<std::string>;

TEST(DesktopSessionLayout, NamesAsTheDesktopsWriteThem) {
  const struct {
    const char* type;
    const char* id;
    Layout layout;
  } sources[] = {
      {"xkb", "de", "de"},
      {"xkb", "fr+bepo", "fr(bepo)"},
      {"xkb", "us+intl", "us(intl)"},
      {"ibus", "anthy", std::nullopt},
      {"xkb", "", std::nullopt},
      {"xkb", "../x", std::nullopt},
  };
  for (const auto& s : sources) EXPECT_EQ(layoutOfInputSource(s.type, s.id), s.layout) << s.type << " " << s.id;

  EXPECT_EQ(layoutOfNames("de,us", "nodeadkeys,"), "de(nodeadkeys)");
  EXPECT_EQ(layoutOfNames(" fr ", ""), "fr");
  EXPECT_EQ(layoutOfNames("", "bepo"), std::nullopt);
  EXPECT_EQ(layoutOfNames("de;rm -rf", ""), std::nullopt);

  const struct {
    const char* text;
    Layout layout;
  } files[] = {
      {"[Layout]\nDisplayNames=,\nLayoutList=de,us\nUse=true\nVariantList=nodeadkeys,\n", "de(nodeadkeys)"},
      {"[Layout]\nLayoutList=fr\nUse=true\n", "fr"},
      {"[Layout]\nLayoutList=fr\nUse=false\n", std::nullopt},
      {"[Other]\nLayoutList=fr\nUse=true\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& f : files) EXPECT_EQ(layoutOfKxkbrc(f.text), f.layout) << f.text;
}

GVariant* sourceList(const std::vector<std::pair<const char*, const char*>>& items) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(ss)"));
  for (const auto& [type, id] : items) g_variant_builder_add(&list, "(ss)", type, id);
  return g_variant_builder_end(&list);
}

// Runs GLib's loop until `heard` ends with `want`; false after a minute without it.
bool until(const std::vector<Layout>& heard, const Layout& want) {
  const gint64 end = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  while (heard.empty() || heard.back() != want) {
    if (g_get_monotonic_time() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

// The test's settings are in memory (GSETTINGS_BACKEND=memory, see CMakeLists.txt).
TEST(DesktopSessionLayout, FollowsGnomesInputSourcesThenTheCompositorsNames) {
  ASSERT_STREQ(g_getenv("GSETTINGS_BACKEND"), "memory");
  GSettings* settings = g_settings_new("org.gnome.desktop.input-sources");
  g_settings_set_value(settings, "sources", sourceList({{"xkb", "de"}, {"xkb", "fr"}}));
  g_settings_set_value(settings, "mru-sources", sourceList({}));
  ::unsetenv("XKB_DEFAULT_LAYOUT");

  std::vector<Layout> heard;
  followSessionLayout([&](Layout layout) { heard.push_back(std::move(layout)); });
  ASSERT_EQ(heard, std::vector<Layout>{"de"}) << "the first source before the user switched";

  const struct {
    const char* what;
    const char* key;
    std::vector<std::pair<const char*, const char*>> list;
    Layout layout;
  } steps[] = {
      {"switched to the second", "mru-sources", {{"xkb", "fr"}, {"xkb", "de"}}, "fr"},
      {"a variant", "mru-sources", {{"xkb", "fr+bepo"}, {"xkb", "fr"}}, "fr(bepo)"},
      {"an input method in front", "mru-sources", {{"ibus", "anthy"}, {"xkb", "fr"}}, std::nullopt},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    g_settings_set_value(settings, step.key, sourceList(step.list));
    EXPECT_TRUE(until(heard, step.layout));
  }
  g_object_unref(settings);

  // A desktop with no input sources: the names the compositor was started with.
  GSettings* empty = g_settings_new("org.gnome.desktop.input-sources");
  g_settings_set_value(empty, "sources", sourceList({}));
  g_settings_set_value(empty, "mru-sources", sourceList({}));
  ::setenv("XKB_DEFAULT_LAYOUT", "de,us", 1);
  ::setenv("XKB_DEFAULT_VARIANT", "nodeadkeys", 1);
  std::vector<Layout> fromNames;
  followSessionLayout([&](Layout layout) { fromNames.push_back(std::move(layout)); });
  EXPECT_EQ(fromNames, std::vector<Layout>{"de(nodeadkeys)"});
  ::unsetenv("XKB_DEFAULT_LAYOUT");
  ::unsetenv("XKB_DEFAULT_VARIANT");
  g_object_unref(empty);
  // The followers live on; what they were told reaches them before `heard` goes.
  while (g_main_context_iteration(nullptr, FALSE)) {}
}

}  // namespace
}  // namespace kt::shell
