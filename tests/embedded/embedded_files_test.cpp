#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <map>
#include <string>

#include "embedded/embedded_files.h"

namespace kt::embedded {
namespace {

TEST(EmbeddedFiles, TableIsSortedAndEveryEntryDecodes) {
  auto files = allFiles();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) { EXPECT_LT(files[i - 1].path, files[i].path); }
    EXPECT_EQ(files[i].path.substr(0, 1), "/") << files[i].path;
    EXPECT_EQ(findFile(files[i].path), &files[i]);
    EXPECT_NO_THROW(decompress(files[i].compressed)) << files[i].path;
  }
}

// The page icon is served at the root and among the icons from one stored copy; so is every
// other file whose bytes another file has.
TEST(EmbeddedFiles, TheSameBytesAreStoredOnce) {
  const auto* root = findFile("/favicon.ico");
  const auto* icons = findFile("/icons/favicon.ico");
  ASSERT_NE(root, nullptr);
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(root->compressed.data(), icons->compressed.data());
  std::map<std::string, const std::uint8_t*> storedAt;
  for (const auto& f : allFiles()) {
    const auto at = storedAt.emplace(decompress(f.compressed), f.compressed.data()).first;
    EXPECT_EQ(at->second, f.compressed.data()) << f.path << " holds another file's bytes in a copy of its own";
  }
}

TEST(EmbeddedFiles, LookupIsByExactPath) {
  EXPECT_EQ(findFile("/no/such/file.txt"), nullptr);
  EXPECT_FALSE(readFile("/no/such/file.txt"));
  for (const auto& f : allFiles()) {
    auto withoutSlash = f.path.substr(1);
    EXPECT_EQ(findFile(withoutSlash), nullptr) << "found without its leading slash: " << f.path;
  }
}

TEST(EmbeddedFiles, DecompressRoundTripAndRefusesDamagedStreams) {
  std::string text(5000, 'k');
  text += "KT508WX";
  std::vector<std::uint8_t> packed(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = packed.size();
  ASSERT_TRUE(BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, packed.data()));
  packed.resize(size);
  EXPECT_EQ(decompress(packed), text);

  auto truncated = std::span(packed).first(packed.size() - 2);
  EXPECT_THROW(decompress(truncated), EmbeddedFileError);
  const std::uint8_t garbage[] = {0x1b, 0xff, 0xff, 0x00, 0x12, 0x34};
  EXPECT_THROW(decompress(garbage), EmbeddedFileError);
  auto trailing = packed;
  trailing.push_back(0);
  EXPECT_THROW(decompress(trailing), EmbeddedFileError);
}

}  // namespace
}  // namespace kt::embedded
