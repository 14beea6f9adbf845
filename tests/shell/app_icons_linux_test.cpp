// The open windows' pictures: a desktop entry's icon from the theme or its own path, the icon
// of the application's own name, and nothing for names that are no plain file name, files
// that are not what they are named, or too large.
#include "shell/app_icons.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "temp_dir.h"

namespace kt::shell {
namespace {

namespace fs = std::filesystem;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a picture";

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(AppIcons, TheEntrysIconOrTheAppsOwnAndNothingElse) {
  kt::testing::TempDir dir;
  const auto data = dir.path() / "share";
  const auto theme = data / "icons" / "hicolor" / "48x48" / "apps";
  write(data / "applications" / "game.desktop", "[Desktop Entry]\nName=Game\nIcon=game-icon\n");
  write(theme / "game-icon.png", kPng);
  write(data / "applications" / "tool.desktop",
        "[Desktop Action x]\nIcon=wrong\n[Desktop Entry]\nIcon=" + (dir.path() / "tool.png").string() + "\n");
  write(dir.path() / "tool.png", kPng + "tool");
  write(theme / "editor.png", kPng + "editor");
  write(theme / "fake.png", "<svg>not a png</svg>");
  write(theme / "huge.png", kPng + std::string(300 * 1024, 'x'));
  write(data / "applications" / "escape.desktop", "[Desktop Entry]\nIcon=../../../etc/passwd\n");
  write(data / "icons" / "hicolor" / "scalable" / "apps" / "vector.svg", "<svg/>");
  ::setenv("XDG_DATA_HOME", (dir.path() / "nowhere").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", data.c_str(), 1);

  struct Case {
    const char* app;
    std::string prefix;  // empty: no picture
    std::size_t bytes;
  };
  const Case cases[] = {
      {"game", "data:image/png;base64,", kPng.size()},
      {"Game", "data:image/png;base64,", kPng.size()},  // the entry's name in lower case
      {"tool", "data:image/png;base64,", kPng.size() + 4},
      {"editor", "data:image/png;base64,", kPng.size() + 6},
      {"vector", "data:image/svg+xml;base64,", 6},
      {"fake", "", 0},
      {"huge", "", 0},
      {"escape", "", 0},
      {"../share/icons/hicolor/48x48/apps/editor", "", 0},
      {".hidden", "", 0},
      {"nothing", "", 0},
  };
  for (const auto& c : cases) {
    const auto got = appIconDataUrl(c.app);
    if (c.prefix.empty()) {
      EXPECT_EQ(got, "") << c.app;
      continue;
    }
    EXPECT_EQ(got.rfind(c.prefix, 0), 0u) << c.app << ": " << got.substr(0, 40);
    // Base64: four characters for every three bytes, padded.
    EXPECT_EQ(got.size() - c.prefix.size(), (c.bytes + 2) / 3 * 4) << c.app;
  }
  // The picture's bytes as they are.
  EXPECT_EQ(appIconDataUrl("game"), "data:image/png;base64,iVBORw0KGgpyZXN0IG9mIGEgcGljdHVyZQ==");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_DATA_DIRS");
}

}  // namespace
}  // namespace kt::shell
