// The embedded file table: every file of the built views and of resources/, Brotli-compressed
// at build time and compiled into the executable. Keys are paths from the site root with a
// leading "/" ("/index.html", "/mouse_info_n6.json"); lookup is by exact path.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kt::embedded {

struct EmbeddedFile {
  std::string_view path;
  std::span<const std::uint8_t> compressed;
};

struct EmbeddedFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The entry for exactly this path, or null.
const EmbeddedFile* findFile(std::string_view path);
// Every entry, sorted by path.
std::span<const EmbeddedFile> allFiles();

// Brotli-decodes a whole stream. Throws EmbeddedFileError when it is not a complete stream.
std::string decompress(std::span<const std::uint8_t> compressed);

// The decompressed contents of the file at `path`, or nothing when the table has no such
// path. Throws EmbeddedFileError if the stored bytes do not decode.
std::optional<std::string> readFile(std::string_view path);

}  // namespace kt::embedded
