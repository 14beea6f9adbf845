/*
 * Exercises KvStore on real database files in a temporary folder. Values go in through set() and
 * come back through get(), either on the same object, on a second open connection, or after the
 * first object has been destroyed and the file opened again. The remaining tests give the
 * constructor a path it cannot use and check that the KvStoreError it throws names that path.
 */
#include "context/kv_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/paths.h"
#include "temp_dir.h"

namespace kt::context {
namespace {

namespace fs = std::filesystem;

// Binary mode matters on platforms that translate line ends, since the result is compared byte for
// byte; a file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

class KvStoreTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
};

TEST_F(KvStoreTest, SetThenGetReturnsTheLatestValue) {
  KvStore store(dir_ / "kv.db");
  store.set("language", "en");
  EXPECT_EQ(store.get("language"), "en");
  store.set("language", "de");
  EXPECT_EQ(store.get("language"), "de");
  // An empty value is still a stored value: get() returns "" here, while a key that was never set
  // gives nullopt.
  store.set("empty", "");
  EXPECT_EQ(store.get("empty"), "");
}

// Closing moves the write-ahead log into the main file and empties it, even while another
// connection (another copy of the program, a test) still has the file open.
TEST_F(KvStoreTest, ClosingLeavesTheLogEmpty) {
  // Opened first and kept open, so the inner store is not the last connection; SQLite's own
  // clean-up on closing happens only for the last one.
  KvStore other(dir_ / "kv.db");
  {
    KvStore store(dir_ / "kv.db");
    store.set("profiles", std::string(100000, 'p'));
    // Shows the value is still in the log before the close, so the zero size afterwards is the
    // work of closing.
    ASSERT_GT(fs::file_size(dir_ / "kv.db-wal"), 100000u);
  }
  // file_size throws for a missing file, so the log has to be present and empty, not deleted.
  EXPECT_EQ(fs::file_size(dir_ / "kv.db-wal"), 0u);
  EXPECT_EQ(other.get("profiles"), std::string(100000, 'p'));
}

TEST_F(KvStoreTest, MissingKeyGivesNothing) {
  KvStore store(dir_ / "kv.db");
  store.set("language", "en");
  EXPECT_EQ(store.get("macro_KT508WX"), std::nullopt);
}

// A prefix is taken as text: the wildcards of a pattern (% and _) match only themselves.
TEST_F(KvStoreTest, KeysStartingWithAPrefixAreListedInOrder) {
  KvStore store(dir_ / "kv.db");
  // B goes in before A to show that the order comes from the key. With wildcards at work, the
  // prefix "kx_mouse_profiles_" would also match "kx_mouse_profilesX", and "a%" would also match
  // "axb".
  for (const char* key : {"kx_mouse_profiles_B", "kx_mouse_profiles_A", "kx_mouse_profilesX", "language", "a%b", "axb"})
    store.set(key, "[]");
  EXPECT_EQ(store.keysStartingWith("kx_mouse_profiles_"),
            (std::vector<std::string>{"kx_mouse_profiles_A", "kx_mouse_profiles_B"}));
  EXPECT_EQ(store.keysStartingWith("a%"), std::vector<std::string>{"a%b"});
  EXPECT_EQ(store.keysStartingWith("nothing"), std::vector<std::string>{});
  EXPECT_EQ(store.keysStartingWith("").size(), 6u);
}

TEST_F(KvStoreTest, KeepsUnicodeAndLargeValuesExactly) {
  KvStore store(dir_ / "kv.db");
  const std::string key = "kx_mouse_profiles_KT508WX Ünïcødé 鼠标";
  // The quotes and the SQL text come back unchanged only if the value is handled as data and not
  // as part of a statement.
  const std::string unicode = "Grüße, 你好, 😀 \"quotes\" 'and' ; DROP TABLE kv; --";
  store.set(key, unicode);
  EXPECT_EQ(store.get(key), unicode);

  std::string large(1 << 20, '\0');
  // A cycle of 26 letters does not line up with power-of-two block sizes, so a lost or swapped
  // block inside this 1 MiB value would change the text.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
  store.set("mouse_macro", large);
  EXPECT_EQ(store.get("mouse_macro"), large);
}

TEST_F(KvStoreTest, ValuesPersistAcrossReopen) {
  // Neither folder exists yet, so opening the store has to create both.
  const fs::path file = dir_ / "nested" / "folders" / "kv.db";
  {
    KvStore store(file);
    EXPECT_EQ(store.file(), file);
    store.set("language", "fr");
    store.set("macro_KT508WX", "[1,2,3]");
  }
  KvStore reopened(file);
  EXPECT_EQ(reopened.get("language"), "fr");
  EXPECT_EQ(reopened.get("macro_KT508WX"), "[1,2,3]");
}

TEST_F(KvStoreTest, GarbageFileIsReportedAndLeftUntouched) {
  const fs::path file = dir_ / "kv.db";
  std::string garbage;
  // 37 is odd, so the bytes run through all 256 values before repeating (11, 48, 85 and so on),
  // and the 8192 bytes hold 32 such rounds.
  for (int i = 0; i < 8192; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  writeFile(file, garbage);

  try {
    KvStore store(file);
    FAIL() << "a file that is not a database was opened";
  } catch (const KvStoreError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(utf8(file)), std::string::npos) << message;
    EXPECT_NE(message.find("damaged"), std::string::npos) << message;
  }
  // A refused open must not have written a single byte, or the user's only copy would be lost.
  EXPECT_EQ(readFile(file), garbage);
}

TEST_F(KvStoreTest, UncreatableFolderIsReportedWithThePath) {
  // A regular file sits where a parent folder is needed, so creating "sub" fails whatever the
  // permissions are.
  writeFile(dir_ / "plain_file", "x");
  const fs::path file = dir_ / "plain_file" / "sub" / "kv.db";
  try {
    KvStore store(file);
    FAIL() << "a store was opened under a regular file";
  } catch (const KvStoreError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(utf8(file)), std::string::npos) << message;
  }
}

TEST_F(KvStoreTest, FolderNamesOutsideAsciiWork) {
  // A user name such as 张伟 or Jürgen is part of the data folder's path.
  const fs::path file = dir_.path() / fs::path(u8"用户 Jürgen") / "kv.db";
  {
    KvStore store(file);
    store.set("language", "zh_CN");
  }
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(KvStore(file).get("language"), "zh_CN");
}

}  // namespace
}  // namespace kt::context
