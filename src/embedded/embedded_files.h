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
#include <vector>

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

// The data the core reads at start (the model catalogue, model files, the language list and
// packs: JSON files) can come from a folder laid out like resources/, named by the environment
// variable KT508WX_EXTRA_DATA, so that a model or a language is tried without a rebuild (the
// tests add theirs that way). A file there wins over the embedded one of the same path.
inline constexpr const char* kExtraDataVariable = "KT508WX_EXTRA_DATA";

// The data file at `path` ("/models.json", "/locales/en_US.json"): the extra folder's, else the
// embedded one, else nothing. A path that is not a JSON file's, or that climbs ("..") or is not
// absolute, never reaches the folder. Throws EmbeddedFileError when a file cannot be read.
std::optional<std::string> readDataFile(std::string_view path);
// The paths of the data files under `folder` ("/locales/"), embedded or extra, sorted, each
// once; only files directly in the folder.
std::vector<std::string> dataFilesIn(std::string_view folder);

}  // namespace kt::embedded
