#include "embedded/embedded_files.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace kt::embedded {

// Defined by the generated table.
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

std::span<const EmbeddedFile> allFiles() { return {kEmbeddedFiles, kEmbeddedFileCount}; }

const EmbeddedFile* findFile(std::string_view path) {
  auto files = allFiles();
  auto it = std::lower_bound(files.begin(), files.end(), path,
                             [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
  return it != files.end() && it->path == path ? &*it : nullptr;
}

std::string decompress(std::span<const std::uint8_t> compressed) {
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
    out.append(buffer, sizeof buffer - availableOut);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available != 0) throw EmbeddedFileError("compressed data has bytes after its end");
      return out;
    }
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

}  // namespace kt::embedded
