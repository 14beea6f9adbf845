/*
 * Answers a web view's request for a file with a native GTK chooser in the views' language. The
 * language is kept as data on the view itself and read each time a chooser opens, so a change
 * applies from the next one. `onRunFileChooser()` shows the dialog and returns at once;
 * `onChooserResponse()` later completes the request and releases both objects.
 */
#include "shell/desktop_file_chooser.h"

#include <string>

#include "i18n/translator.h"

namespace kt::shell {

namespace {

constexpr const char* kLanguageKey = "kt-chooser-language";

// The name must be longer than the extension: "a.JSON" passes, as its last five characters match
// in lower case, while a bare ".json" does not.
gboolean isProfileFile(const GtkFileFilterInfo* info, gpointer) {
  const char* name = info->display_name ? info->display_name : info->filename;
  if (!name) return FALSE;
  const std::string_view text(name);
  constexpr std::string_view kExtension = ".json";
  if (text.size() <= kExtension.size()) return FALSE;
  const auto tail = text.substr(text.size() - kExtension.size());
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (g_ascii_tolower(tail[i]) != kExtension[i]) return FALSE;
  return TRUE;
}

void onChooserResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<WebKitFileChooserRequest*>(data);
  char* file = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
  if (file) {
    const char* files[] = {file, nullptr};
    webkit_file_chooser_request_select_files(request, files);
    g_free(file);
  } else {
    // Covers a dismissed dialog as well as an accepted one without a local file name. The request
    // has to be completed either way, or the page's chooser stays pending.
    webkit_file_chooser_request_cancel(request);
  }
  g_object_unref(request);
  g_object_unref(dialog);
}

gboolean onRunFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer) {
  const auto* lang = static_cast<const char*>(g_object_get_data(G_OBJECT(view), kLanguageKey));
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkFileChooserNative* chooser =
      newImportChooser(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, lang ? lang : "zh_CN");
  // The response arrives after this handler has returned, so the request needs a reference of its
  // own until then.
  g_object_ref(request);
  g_signal_connect(chooser, "response", G_CALLBACK(onChooserResponse), request);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  // TRUE tells WebKit the request is handled, which keeps its own chooser from opening.
  return TRUE;
}

}  // namespace

GtkFileChooserNative* newImportChooser(GtkWindow* parent, std::string_view lang) {
  const i18n::Translator texts(lang);
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(texts.t("importChooserTitle").c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN,
                                  texts.t("import").c_str(), texts.t("cancel").c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  GtkFileFilter* profiles = gtk_file_filter_new();
  gtk_file_filter_set_name(profiles, texts.t("importChooserProfiles").c_str());
  gtk_file_filter_add_custom(profiles, GTK_FILE_FILTER_DISPLAY_NAME, isProfileFile, nullptr, nullptr);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), profiles);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, texts.t("importChooserAllFiles").c_str());
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), all);
  // Adding a filter does not select it; this makes the profiles the ones shown first.
  gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), profiles);
  return chooser;
}

void handleFileChoosers(WebKitWebView* view) {
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(onRunFileChooser), nullptr);
}

void setFileChooserLanguage(WebKitWebView* view, std::string_view lang) {
  // The view owns a terminated copy, since a `string_view` need not end in a null; `g_free`
  // releases it when a new language replaces it or the view goes.
  g_object_set_data_full(G_OBJECT(view), kLanguageKey, g_strndup(lang.data(), lang.size()), g_free);
}

}  // namespace kt::shell
