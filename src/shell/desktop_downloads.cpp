/*
 * Gives each download of a WebKit context a free file name in the user's download folder. Once
 * handleDownloads has hooked the context, each download that starts gets two handlers of its own,
 * one to choose the destination and one to log a failure. The handlers share no state: which names
 * are taken is read from the disk each time.
 */
#include "shell/desktop_downloads.h"

#include <system_error>

#include "base/console.h"

namespace kt::shell {

namespace {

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

void onFailed(WebKitDownload*, GError* error, gpointer) {
  logWarn(std::string("a download failed: ") + (error ? error->message : "unknown error"));
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(onFailed), nullptr);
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
  // GLib returns null when no download folder is configured.
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) return dir;
  return g_get_home_dir();
}

void handleDownloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);
}

}  // namespace kt::shell
