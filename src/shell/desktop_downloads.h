// Downloads of the desktop window (exported profiles): saved into the user's download folder
// under the name the page suggests, never over an existing file; the page shows where.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string_view>

namespace kt::shell {

// `folder` / the suggested name, or the first of "name (1).ext", "name (2).ext" ... that does
// not exist. Only the suggestion's last path part is used, so it never leaves `folder`.
std::filesystem::path freeDownloadPath(const std::filesystem::path& folder, std::string_view suggested);

// The user's download folder (XDG), or ~/Downloads when none is configured.
std::filesystem::path downloadFolder();

// Handles every download the context's views start, and tells the page where the file went
// (or that it could not be written).
void handleDownloads(WebKitWebContext* context);

}  // namespace kt::shell
