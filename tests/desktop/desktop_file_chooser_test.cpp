// The import chooser of the desktop window: titled in the views' language, profile files first.
#include "shell/desktop_file_chooser.h"

#include <gtest/gtest.h>

#include <string>

namespace kt::shell {
namespace {

bool shows(GtkFileFilter* filter, const char* name) {
  GtkFileFilterInfo info{};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  return gtk_file_filter_filter(filter, &info);
}

TEST(DesktopFileChooser, TitledInTheViewsLanguageWithTheProfileFilesFirst) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  const struct {
    const char* lang;
    const char* title;
    const char* filter;
  } languages[] = {
      {"zh_CN", "导入配置", "配置文件 (*.json)"},
      {"en_US", "Import a profile", "Profiles (*.json)"},
      {"en", "Import a profile", "Profiles (*.json)"},
  };
  for (const auto& language : languages) {
    SCOPED_TRACE(language.lang);
    GtkFileChooserNative* chooser = newImportChooser(nullptr, language.lang);
    EXPECT_STREQ(gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(chooser)), language.title);
    EXPECT_TRUE(gtk_native_dialog_get_modal(GTK_NATIVE_DIALOG(chooser)));
    GtkFileFilter* shown = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(gtk_file_filter_get_name(shown), language.filter);
    GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(chooser));
    EXPECT_EQ(g_slist_length(filters), 2u);
    EXPECT_EQ(filters->data, shown);
    EXPECT_TRUE(shows(GTK_FILE_FILTER(filters->next->data), "notes.txt"));
    g_slist_free(filters);

    const struct {
      const char* name;
      bool shown;
    } files[] = {
        {"game.json", true}, {"Game (1).JSON", true}, {"板载配置.Json", true}, {"game.json.txt", false},
        {"game.txt", false}, {"json", false},         {".json", false},        {"gamejson", false},
    };
    for (const auto& file : files) EXPECT_EQ(shows(shown, file.name), file.shown) << file.name;
    g_object_unref(chooser);
  }
}

}  // namespace
}  // namespace kt::shell
