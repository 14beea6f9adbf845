// Where the desktop window saves a download.
#include "shell/desktop_downloads.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace kt::shell {
namespace {

void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

struct Folder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kt508wx-downloads-" + std::to_string(::getpid()));
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() { std::filesystem::remove_all(path); }
  std::filesystem::path operator/(const char* name) const { return path / name; }
};

TEST(DesktopDownloads, NeverOverwritesAndNeverLeavesTheFolder) {
  Folder dir;
  EXPECT_EQ(freeDownloadPath(dir.path, "Game.json"), dir / "Game.json");
  touch(dir / "Game.json");
  EXPECT_EQ(freeDownloadPath(dir.path, "Game.json"), dir / "Game (1).json");
  touch(dir / "Game (1).json");
  EXPECT_EQ(freeDownloadPath(dir.path, "Game.json"), dir / "Game (2).json");

  EXPECT_EQ(freeDownloadPath(dir.path, "../../etc/passwd"), dir / "passwd");
  EXPECT_EQ(freeDownloadPath(dir.path, "..\\x.json"), dir / "x.json");
  EXPECT_EQ(freeDownloadPath(dir.path, ".."), dir / "download");
  EXPECT_EQ(freeDownloadPath(dir.path, ""), dir / "download");
  touch(dir / ".hidden");
  EXPECT_EQ(freeDownloadPath(dir.path, ".hidden"), dir / ".hidden (1)");
}

// Without a configured download folder, the one the user-dirs default names: never the home
// folder itself, where an export would lie among the user's own files.
TEST(DesktopDownloads, WithoutAConfiguredFolderItIsDownloadsInHome) {
  Folder config;
  ::setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
  g_reload_user_special_dirs_cache();
  EXPECT_EQ(downloadFolder(), std::filesystem::path(g_get_home_dir()) / "Downloads");
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << (config / "dl").string() << "\"\n";
  g_reload_user_special_dirs_cache();
  EXPECT_EQ(downloadFolder(), config / "dl");
}

}  // namespace
}  // namespace kt::shell
