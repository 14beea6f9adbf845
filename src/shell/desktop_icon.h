// The application icon as the desktop needs it: decoded for the window, and as a file for the
// tray (the indicator takes a file path or a themed icon name, not pixels).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/tray_shared.h"

namespace kt::shell {

// The one warning line the shell writes when the tray picture does not decode.
inline constexpr std::string_view kTrayIconWarning = "⚠️ 无法加载图标 icons/favicon.png";

// Decodes PNG bytes; null (and `error` filled when given) when they are not a picture.
// The caller owns the returned reference.
GdkPixbuf* decodePicture(std::string_view bytes, std::string* error = nullptr);

// Checks that `bytes` decode, then writes them to `dir`/kt508wx-tray.png and returns that
// path. When they do not decode, writes the warning line to stderr and returns nothing, so
// the tray goes without a picture. A file that cannot be written is logged and also yields
// nothing.
std::optional<std::filesystem::path> prepareTrayPicture(std::string_view bytes, const std::filesystem::path& dir);

}  // namespace kt::shell
