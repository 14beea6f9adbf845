/*
 * Finds an application's icon on disk and turns it into a data: URL. The name is checked first,
 * then the data folders are searched for its desktop entry, whose Icon= value leads either
 * straight to a file or to a search of the icon theme. Without a usable value the application's
 * own name is searched in the theme. An empty string means "not found" throughout, so each step
 * can simply try the next candidate.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "shell/app_icons.h"

namespace kt::shell {

namespace {

namespace fs = std::filesystem;

// A desktop entry is a few kilobytes; an application's icon file some tens.
constexpr std::uintmax_t kMaxEntryBytes = 64 * 1024;
constexpr std::uintmax_t kMaxIconBytes = 256 * 1024;

// A window names its application as it likes: only a plain file name is looked for, never a
// path ("../x", "/etc/x") or a hidden file.
bool plainName(std::string_view name) {
  // The checks on length and first character come before the character set, which has no slash, so
  // an accepted name stays inside the folder it is appended to.
  return !name.empty() && name.size() <= 128 && name.front() != '.' &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_' || c == '+';
         });
}

// The user's folder comes first, so its entries and icons win over the system's. Relative paths
// are skipped, and a relative XDG_DATA_HOME falls back to HOME.
std::vector<fs::path> dataFolders() {
  std::vector<fs::path> folders;
  const char* home = std::getenv("XDG_DATA_HOME");
  const char* user = std::getenv("HOME");
  if (home && home[0] == '/') folders.emplace_back(home);
  else if (user && user[0] == '/') folders.push_back(fs::path(user) / ".local" / "share");
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string_view list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  // For "/a:/b" the first turn takes 0 to 2 and moves start to 3; the second finds no colon, takes
  // 3 to 5 and moves start to 6, past the size of 5. Empty parts give end == start and are
  // skipped.
  for (std::size_t start = 0; start <= list.size();) {
    const auto end = std::min(list.find(':', start), list.size());
    if (end > start && list[start] == '/') folders.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

std::optional<std::string> readSmall(const fs::path& file, std::uintmax_t limit) {
  std::error_code error;
  // The error-code forms do not throw, so a missing or unreadable file just counts as not found.
  // The size is checked before anything is read into memory.
  if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > limit || error) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) return std::nullopt;
  return text;
}

// The Icon= of the entry's [Desktop Entry] group.
std::optional<std::string> entryIcon(const std::string& entry) {
  bool inGroup = false;
  std::size_t start = 0;
  while (start < entry.size()) {
    auto end = entry.find('\n', start);
    if (end == std::string::npos) end = entry.size();
    std::string_view line(entry.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Any other header ends the group, so the icon of a "[Desktop Action ...]" group is not taken.
    // The match is exact: a localised "Icon[de]=" does not count.
    if (!line.empty() && line.front() == '[') inGroup = line == "[Desktop Entry]";
    else if (inGroup && line.rfind("Icon=", 0) == 0) return std::string(line.substr(5));
    start = end + 1;
  }
  return std::nullopt;
}

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Bytes past the end count as 0, and '=' replaces the digits they would fill. "Hi" (0x48 0x69)
    // gives v = 0x486900, the digits 18, 6 and 36, and so "SGk=". The unsigned cast keeps bytes
    // above 127 from turning negative.
    const auto b = [&](std::size_t k) { return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u; };
    const unsigned v = b(i) << 16 | b(i + 1) << 8 | b(i + 2);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

std::string dataUrl(const fs::path& file) {
  // The extension is compared as written, so ".PNG" gives no URL.
  const auto extension = file.extension().string();
  const char* type = extension == ".png" ? "image/png" : extension == ".svg" ? "image/svg+xml" : nullptr;
  if (!type) return {};
  auto bytes = readSmall(file, kMaxIconBytes);
  if (!bytes || bytes->empty()) return {};
  // A PNG is what it says it is; anything else under that name is not shown.
  if (extension == ".png" && bytes->rfind("\x89PNG\r\n\x1a\n", 0) != 0) return {};
  return std::string("data:") + type + ";base64," + base64(*bytes);
}

// The icon theme's file of `name`: the common sizes near the list's, then any scalable one,
// then the old pixmaps folder.
std::string themeIcon(const std::vector<fs::path>& folders, const std::string& name) {
  static const char* const kSizes[] = {"32x32", "48x48", "64x64", "128x128", "256x256", "24x24", "16x16"};
  // A folder is searched to its end before the next: an old pixmap in the user's folder beats a
  // 32x32 icon in the system's.
  for (const auto& folder : folders) {
    for (const char* size : kSizes)
      if (auto url = dataUrl(folder / "icons" / "hicolor" / size / "apps" / (name + ".png")); !url.empty()) return url;
    if (auto url = dataUrl(folder / "icons" / "hicolor" / "scalable" / "apps" / (name + ".svg")); !url.empty())
      return url;
    for (const char* extension : {".png", ".svg"})
      if (auto url = dataUrl(folder / "pixmaps" / (name + extension)); !url.empty()) return url;
  }
  return {};
}

std::string lowerAscii(std::string text) {
  for (auto& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::string appIconDataUrl(std::string_view app) {
  if (!plainName(app)) return {};
  const auto folders = dataFolders();
  std::optional<std::string> icon;
  // The name as given is tried in all folders before its lower-case form: "Firefox" looks for
  // Firefox.desktop everywhere, then for firefox.desktop.
  for (const auto& name : {std::string(app), lowerAscii(std::string(app))}) {
    for (const auto& folder : folders) {
      // An entry without an Icon= line leaves icon unset, so the search goes on; an empty Icon=
      // ends it and leads to the own-name search below.
      if (auto entry = readSmall(folder / "applications" / (name + ".desktop"), kMaxEntryBytes))
        icon = entryIcon(*entry);
      if (icon) break;
    }
    if (icon) break;
  }
  // An absolute path is final: if that file cannot be used the answer is empty, with no search of
  // the theme.
  if (icon && !icon->empty() && icon->front() == '/') return dataUrl(*icon);
  if (icon && plainName(*icon)) return themeIcon(folders, *icon);
  // No entry: many applications' icons carry the application's own name.
  auto url = themeIcon(folders, std::string(app));
  return url.empty() ? themeIcon(folders, lowerAscii(std::string(app))) : url;
}

}  // namespace kt::shell
