#include "shell/desktop_downloads.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "base/console.h"

namespace kt::shell {

namespace {

constexpr const char* kFailedKey = "kt508wx-download-failed";

void onToldPage(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    logWarn(std::string("the page could not be told where the download went: ") +
            (error ? error->message : "no answer"));
    if (error) g_error_free(error);
    return;
  }
  // The page's listener cancels the event once its notice shows.
  if (jsc_value_to_boolean(value)) logInfo("the page shows where the download went");
  else logWarn("the page has no notice for the download");
  g_object_unref(value);
}

// The page shows the outcome: it listens for "kt508wx-download" with {saved: path} or
// {failed: path} (the path as the file system has it, in JSON, so nothing in it is code).
void tellPage(WebKitDownload* download, const nlohmann::json& detail) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return;
  const std::string script = "!window.dispatchEvent(new CustomEvent('kt508wx-download', {cancelable: true, detail: " +
                             detail.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + "}))";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, onToldPage, nullptr);
}

std::string destinationOf(WebKitDownload* download) {
  const gchar* destination = webkit_download_get_destination(download);
  return destination ? destination : "";
}

gboolean onDecideDestination(WebKitDownload* download, const gchar* suggested, gpointer) {
  std::error_code ec;
  auto folder = downloadFolder();
  // The error code overload keeps a failure from throwing through WebKit's C code, which calls
  // this handler.
  std::filesystem::create_directories(folder, ec);
  auto path = freeDownloadPath(folder, suggested ? suggested : "");
  // A file made between this choice and the write is not overwritten either: the download
  // then fails instead.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
  logInfo("saving a download as " + path.string());
  return TRUE;
}

void onFailed(WebKitDownload* download, GError* error, gpointer) {
  logWarn(std::string("a download failed: ") + (error ? error->message : "unknown error"));
  g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
}

// "finished" follows "failed" too.
void onFinished(WebKitDownload* download, gpointer) {
  const bool failed = g_object_get_data(G_OBJECT(download), kFailedKey) != nullptr;
  tellPage(download, {{failed ? "failed" : "saved", destinationOf(download)}});
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(onFailed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(onFinished), nullptr);
}

}  // namespace

std::filesystem::path freeDownloadPath(const std::filesystem::path& folder, std::string_view suggested) {
  // The last part only, whatever separators the suggestion carries.
  auto cut = suggested.find_last_of("/\\");
  std::string name(cut == std::string_view::npos ? suggested : suggested.substr(cut + 1));
  // "a/" leaves an empty last part, and "." or ".." would name a folder instead of a file in it.
  if (name.empty() || name == "." || name == "..") name = "download";
  std::filesystem::path candidate = folder / name;
  std::error_code ec;
  if (!std::filesystem::exists(candidate, ec)) return candidate;
  auto dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  // Only the last dot counts: a taken "a.tar.gz" splits into "a.tar" and ".gz" and becomes "a.tar
  // (1).gz", while ".profile" becomes ".profile (1)".
  std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  for (int i = 1;; ++i) {
    candidate = folder / (stem + " (" + std::to_string(i) + ")" + ext);
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
}

std::filesystem::path downloadFolder() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) return dir;
  // Without a configured one, the folder the user-dirs default names (made when it is missing),
  // never the home folder itself.
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

void handleDownloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

}  // namespace kt::shell
