/*
 * Checks the table of files held in the program as Brotli streams: its order, lookup by exact
 * path, the sharing of equal contents, and the refusal of damaged streams. A second way of
 * reading, for data files, first looks in a folder named by an environment variable and otherwise
 * gives the embedded file. That variable belongs to the whole process, so ExtraData sets it for
 * one scope and empties it afterwards, keeping the folder out of later reads.
 */
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "embedded/embedded_files.h"
#include "temp_dir.h"

namespace kt::embedded {
namespace {

TEST(EmbeddedFiles, TableIsSortedAndEveryEntryDecodes) {
  auto files = allFiles();
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Strictly less, so this rules out two entries with the same path as well as a wrong order.
    if (i > 0) { EXPECT_LT(files[i - 1].path, files[i].path); }
    EXPECT_EQ(files[i].path.substr(0, 1), "/") << files[i].path;
    // Compares addresses: the lookup must return this very entry of the table, not an equal one.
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
    // The map is keyed by the decoded contents. For contents seen before, emplace inserts nothing
    // and returns the first entry, so the pointer checked below is where those bytes were first
    // found.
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

// Sets the extra data folder for the test's life.
class ExtraData {
 public:
  explicit ExtraData(const std::string& folder) { set(folder.c_str()); }
  // Runs also when a failed ASSERT leaves the test early, so later tests do not read from a folder
  // that is gone.
  ~ExtraData() { set(""); }

 private:
  static void set(const char* value) {
#ifdef _WIN32
    _putenv_s(kExtraDataVariable, value);
#else
    // The last argument lets the call replace a value that is already set.
    setenv(kExtraDataVariable, value, 1);
#endif
  }
};

TEST(EmbeddedFiles, TheExtraDataFolderGivesOnlyDataFilesBelowIt) {
  kt::testing::TempDir root;
  const auto folder = root.path() / "extra";
  std::filesystem::create_directories(folder / "locales");
  auto write = [](const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; };
  write(folder / "models.json", "extra catalogue");
  write(folder / "locales" / "xx.json", "extra pack");
  write(folder / "index.html", "extra page");
  write(root.path() / "outside.json", "outside");
  // Read before the folder is set, to compare with what is read during and after its use.
  const auto shipped = readFile("/models.json");
  ASSERT_TRUE(shipped);
  {
    ExtraData extra(folder.string());
    EXPECT_EQ(readDataFile("/models.json"), "extra catalogue");
    EXPECT_EQ(readDataFile("/locales/xx.json"), "extra pack");
    EXPECT_EQ(readFile("/models.json"), shipped) << "the embedded table itself is not changed";
    // None of these may reach the file beside the folder, whether by "..", by a doubled slash or
    // without the leading slash. What they give instead is left open here.
    for (const char* path : {"/index.html", "/../outside.json", "/locales/../../outside.json", "models.json",
                             "//outside.json", "/locales//xx.json"})
      EXPECT_NE(readDataFile(path), std::optional<std::string>("outside")) << path;
    // The page exists in the folder but is not a data file, so the folder's copy must not be
    // served in place of the embedded one.
    EXPECT_FALSE(readDataFile("/index.html") == std::optional<std::string>("extra page"));
    EXPECT_FALSE(readDataFile("/locales/../../outside.json"));
    // The listing joins both sources: xx.json exists just in the folder, en_US.json just in the
    // table.
    const auto packs = dataFilesIn("/locales/");
    EXPECT_NE(std::find(packs.begin(), packs.end(), "/locales/xx.json"), packs.end());
    EXPECT_NE(std::find(packs.begin(), packs.end(), "/locales/en_US.json"), packs.end());
  }
  // The folder is looked up at each read, not remembered from the first, so the shipped file is
  // back once the variable is emptied.
  EXPECT_EQ(readDataFile("/models.json"), shipped);
  const auto packs = dataFilesIn("/locales/");
  EXPECT_EQ(std::find(packs.begin(), packs.end(), "/locales/xx.json"), packs.end());
}

TEST(EmbeddedFiles, DecompressRoundTripAndRefusesDamagedStreams) {
  std::string text(5000, 'k');
  text += "KT508WX";
  std::vector<std::uint8_t> packed(BrotliEncoderMaxCompressedSize(text.size()));
  // Goes in as the room available and comes back as the bytes written, which is why the buffer is
  // cut to it afterwards.
  std::size_t size = packed.size();
  ASSERT_TRUE(BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, packed.data()));
  packed.resize(size);
  EXPECT_EQ(decompress(packed), text);

  // Losing the last two bytes leaves a stream without its end. That must be an error, not a
  // shorter text.
  auto truncated = std::span(packed).first(packed.size() - 2);
  EXPECT_THROW(decompress(truncated), EmbeddedFileError);
  const std::uint8_t garbage[] = {0x1b, 0xff, 0xff, 0x00, 0x12, 0x34};
  EXPECT_THROW(decompress(garbage), EmbeddedFileError);
  // The stream is complete here and its text decodes in full, yet a single byte left over after
  // its end is still refused.
  auto trailing = packed;
  trailing.push_back(0);
  EXPECT_THROW(decompress(trailing), EmbeddedFileError);
}

}  // namespace
}  // namespace kt::embedded
