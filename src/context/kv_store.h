// The persistent key-value store: text values under text keys, kept in one SQLite file.
//
// Thread rule: one store object belongs to the core thread; it is opened, read and written only
// there (the connection is opened without SQLite's own locking). Never carry an open store
// across fork().
//
// Durability: the file is in WAL mode with synchronous=FULL, so once `set` has returned the
// value is on disk and survives the process being killed or the power going out.
//
// Errors: every failure throws `KvStoreError` whose message names the file. A file that is not
// a database, or fails the integrity check, is reported as damaged and left exactly as it was:
// the store never deletes, truncates or recreates it and never falls back to an empty store.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kt::context {

class KvStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class KvStore {
 public:
  // The folder for the program's data: `$XDG_DATA_HOME/kt508wx` when that variable holds an
  // absolute path, else `$HOME/.local/share/kt508wx` (the home folder from the user database
  // when HOME is unset). Creates nothing. Throws KvStoreError if no home folder can be found.
  static std::filesystem::path defaultDataDir();

  // Opens the store in `file`, creating the file and its parent folders when missing, and checks
  // its integrity. Blocks for at most about 2 s if another process holds the file locked.
  // Throws KvStoreError when the folder or file cannot be opened or the file is damaged.
  explicit KvStore(const std::filesystem::path& file);
  ~KvStore();

  KvStore(const KvStore&) = delete;
  KvStore& operator=(const KvStore&) = delete;

  // Returns the value stored under `key`, or nothing if the key was never set.
  // Throws KvStoreError if the file cannot be read.
  std::optional<std::string> get(const std::string& key);

  // Stores `value` under `key`, replacing any earlier value, and returns once it is on disk.
  // Throws KvStoreError if it cannot be written (disk full, read-only file, ...); the earlier
  // value then stays.
  void set(const std::string& key, const std::string& value);

  // The keys that begin with `prefix`, sorted.
  std::vector<std::string> keysStartingWith(const std::string& prefix);

  // The file the store was opened on, as given to the constructor.
  const std::filesystem::path& file() const { return file_; }

 private:
  void close() noexcept;
  [[noreturn]] void failOpen(int code, const std::string& detail);
  void exec(const char* sql);
  std::string pragmaText(const char* sql);
  sqlite3_stmt* prepare(const char* sql);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* getStmt_ = nullptr;
  sqlite3_stmt* setStmt_ = nullptr;
};

}  // namespace kt::context
