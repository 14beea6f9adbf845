/*
 * Serves files from a sorted table compiled into the program and decompresses them on every call,
 * without a cache. For JSON data files an optional folder, named by an environment variable that
 * is read at each call, is consulted before the table. An unknown path gives an empty result,
 * while data that cannot be decoded throws.
 */
#include "embedded/embedded_files.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace kt::embedded {

// Defined by the generated table.
extern const EmbeddedFile kEmbeddedFiles[];
// The array is declared without a bound, so its length has to come separately.
extern const std::size_t kEmbeddedFileCount;

std::span<const EmbeddedFile> allFiles() { return {kEmbeddedFiles, kEmbeddedFileCount}; }

const EmbeddedFile* findFile(std::string_view path) {
  auto files = allFiles();
  // The binary search relies on the table being sorted by string_view order; in an unsorted table,
  // existing paths could be missed. It lands on the first path not less than the one wanted, hence
  // the equality test. The pointer refers to the static table and needs no freeing.
  auto it = std::lower_bound(files.begin(), files.end(), path,
                             [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
  return it != files.end() && it->path == path ? &*it : nullptr;
}

std::string decompress(std::span<const std::uint8_t> compressed) {
  // The deleter frees the decoder on the throwing paths as well.
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) throw EmbeddedFileError("out of memory while decompressing");
  std::string out;
  const std::uint8_t* next = compressed.data();
  std::size_t available = compressed.size();
  char buffer[16384];
  for (;;) {
    auto* nextOut = reinterpret_cast<std::uint8_t*>(buffer);
    std::size_t availableOut = sizeof buffer;
    auto result = BrotliDecoderDecompressStream(state.get(), &available, &next, &availableOut, &nextOut, nullptr);
    // The decoder lowers availableOut by what it wrote: 16000 left of 16384 means 384 new bytes.
    // They are appended before the result is looked at, because the final call can deliver output
    // too.
    out.append(buffer, sizeof buffer - availableOut);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      // The stream must fill the stored bytes exactly, so leftovers count as damage.
      if (available != 0) throw EmbeddedFileError("compressed data has bytes after its end");
      return out;
    }
    // The next round reuses the buffer, while next and available keep the place in the input.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // Garbage can also end in "needs more input": anything but success at the end is a failure.
    throw EmbeddedFileError(result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT
                                ? "compressed data ends early"
                                : std::string("compressed data is damaged: ") +
                                      BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
  }
}

std::optional<std::string> readFile(std::string_view path) {
  auto* file = findFile(path);
  if (!file) return std::nullopt;
  return decompress(file->compressed);
}

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> extraDataFolder() {
  const char* folder = std::getenv(kExtraDataVariable);
  // A variable that is set but empty counts as not set.
  if (!folder || !*folder) return std::nullopt;
  return fs::path(folder);
}

// Only plain names below the root: no "..", no empty part, JSON files only.
bool isDataPath(std::string_view path) {
  if (!path.starts_with('/') || !path.ends_with(".json")) return false;
  std::size_t start = 1;
  while (start <= path.size()) {
    // For the last part find gives npos, which min turns into the path's length; start then passes
    // the end and the loop stops. "/locales/en_US.json" is checked as "locales" and "en_US.json".
    const auto end = std::min(path.find('/', start), path.size());
    const auto part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> readDataFile(std::string_view path) {
  if (auto folder = extraDataFolder(); folder && isDataPath(path)) {
    // The leading slash is dropped because joining a rooted path would discard the folder.
    const auto file = *folder / fs::path(std::string(path.substr(1)));
    std::error_code error;
    // With the error code, a missing file gives false instead of an exception, and the embedded
    // copy is used.
    if (fs::is_regular_file(file, error)) {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      // A file that exists but does not open throws here, rather than silently giving way to the
      // embedded one.
      if (!in && !in.eof()) throw EmbeddedFileError("the extra data file " + file.string() + " cannot be read");
      return text.str();
    }
  }
  return readFile(path);
}

std::vector<std::string> dataFilesIn(std::string_view folder) {
  // The set both sorts the paths and merges a file found in both places.
  std::set<std::string> paths;
  for (const auto& file : allFiles()) {
    if (!file.path.starts_with(folder) || !file.path.ends_with(".json")) continue;
    // For "/locales/", "/locales/a.json" is kept and "/locales/x/a.json" is not.
    if (file.path.substr(folder.size()).find('/') == std::string_view::npos) paths.emplace(file.path);
  }
  if (auto extra = extraDataFolder()) {
    std::error_code error;
    // The folder must start and end with a slash: the first is cut off here, the last joins the
    // file name below. If it does not exist on disk, the loop has no entries.
    for (const auto& entry : fs::directory_iterator(*extra / fs::path(std::string(folder.substr(1))), error)) {
      const std::string path = std::string(folder) + entry.path().filename().string();
      // The same path test as in readDataFile, so a name it would refuse to look up in the folder
      // is not listed.
      if (entry.is_regular_file(error) && isDataPath(path)) paths.insert(path);
    }
  }
  return {paths.begin(), paths.end()};
}

}  // namespace kt::embedded
