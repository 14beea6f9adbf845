// Paths as UTF-8 text, for messages and for libraries that take UTF-8 file names (SQLite).
// path::string() would use the Windows ANSI code page there and lose other characters.
#pragma once

#include <filesystem>
#include <string>

namespace kt {

inline std::string utf8(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A path from UTF-8 text (an argument, a setting). path(std::string) would read the text in the
// Windows ANSI code page.
inline std::filesystem::path pathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace kt
