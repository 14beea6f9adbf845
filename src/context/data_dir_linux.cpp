// The data folder on Linux: $XDG_DATA_HOME/kt508wx, else ~/.local/share/kt508wx.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "context/kv_store.h"

namespace kt::context {

std::filesystem::path KvStore::defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) {
    // The XDG rules say a relative value is invalid and must be ignored.
    const std::filesystem::path base(xdg);
    if (base.is_absolute()) return base / "kt508wx";
  }
  std::filesystem::path home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir) {
    home = user->pw_dir;
  } else {
    throw KvStoreError("cannot find the home folder for the settings store: HOME is not set");
  }
  return home / ".local" / "share" / "kt508wx";
}

}  // namespace kt::context
