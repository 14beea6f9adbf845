#include "shell/desktop_icon.h"

#include <fstream>
#include <iostream>
#include <system_error>

#include "base/console.h"

namespace kt::shell {

GdkPixbuf* decodePicture(std::string_view bytes, std::string* error) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* failure = nullptr;
  // An empty input is not a picture, but the loader only says so at close.
  const bool written =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &failure);
  const bool closed = gdk_pixbuf_loader_close(loader, written ? &failure : nullptr);
  GdkPixbuf* picture = nullptr;
  if (written && closed) {
    picture = gdk_pixbuf_loader_get_pixbuf(loader);
    if (picture) g_object_ref(picture);
  }
  if (!picture && error) *error = failure ? failure->message : "not a picture";
  if (failure) g_error_free(failure);
  g_object_unref(loader);
  return picture;
}

std::optional<std::filesystem::path> prepareTrayPicture(std::string_view bytes, const std::filesystem::path& dir) {
  GdkPixbuf* picture = decodePicture(bytes);
  if (!picture) {
    std::cerr << kTrayIconWarning << "\n";
    return std::nullopt;
  }
  g_object_unref(picture);

  // Written beside and renamed, so a tray host never reads half a file.
  const auto target = dir / "kt508wx-tray.png";
  const auto partial = dir / "kt508wx-tray.png.part";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      logWarn("cannot write the tray picture to " + partial.string());
      return std::nullopt;
    }
  }
  // The block above has closed the stream by now. Both names are in `dir`, so the rename stays on
  // one file system and replaces an earlier picture in one step.
  std::filesystem::rename(partial, target, ec);
  if (ec) {
    logWarn("cannot write the tray picture to " + target.string() + ": " + ec.message());
    return std::nullopt;
  }
  return target;
}

}  // namespace kt::shell
