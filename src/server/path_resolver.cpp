/*
 * Maps a request target to a key of the embedded table, and a key to its Content-Type. The target
 * is cut at its query or fragment before it is decoded, so an escaped "?" (%3F) stays part of the
 * name. The lookup itself is left to the caller's `exists`.
 */
#include "server/path_resolver.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace kt::server {

namespace {
// Gives 0 to 15, or -1 for a character that is no hex digit, which the decoder tests for.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hexValue(text[i + 1]);
      int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        // With the loop's own step this passes the whole escape, so decoded output is not decoded
        // again: "%2541" becomes "%41".
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The view points into the caller's target and is valid only as long as that is.
std::string_view targetPath(std::string_view target) {
  auto end = target.find_first_of("?#");
  return end == std::string_view::npos ? target : target.substr(0, end);
}

std::string_view targetQuery(std::string_view target) {
  auto start = target.find('?');
  if (start == std::string_view::npos) return {};
  auto query = target.substr(start + 1);
  // Without a "#", find gives npos and substr keeps everything.
  return query.substr(0, query.find('#'));
}

std::optional<std::string> resolveRequestPath(std::string_view target, const FileExists& exists) {
  auto raw = targetPath(target);
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  std::string path = percentDecode(raw);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  // "/docs/" tries "/docs", "/docs.html", "/docs/index.html", then the start page, which so also
  // answers unknown paths.
  const std::array<std::string, 4> candidates{"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                              "/index.html"};
  for (const auto& key : candidates) {
    if (exists(key)) return key;
  }
  return std::nullopt;
}

std::string_view contentTypeFor(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
  };
  // Only the last segment counts: "/v1.2/readme" has no extension.
  auto slash = key.rfind('/');
  auto name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string extension(name.substr(dot));
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [ext, type] : kTypes) {
      if (ext == extension) return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace kt::server
