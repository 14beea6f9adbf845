#include "context/kv_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "base/paths.h"

namespace kt::context {

namespace {

constexpr int kBusyTimeoutMs = 2000;

std::string quoted(const std::filesystem::path& file) { return "\"" + utf8(file) + "\""; }

bool isDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string damagedMessage(const std::filesystem::path& file, const std::string& detail) {
  return "the settings store " + quoted(file) + " is damaged (" + detail +
         "); it was left untouched — move it away to start afresh";
}

// Returns a statement to its unbound, ready state however the use of it ends, so a failed step
// never leaves a read transaction open or a pointer to a caller's string bound.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// The caller's strings outlive the step, so SQLite need not copy them (SQLITE_STATIC).
int bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

KvStore::KvStore(const std::filesystem::path& file) : file_(file) {
  if (const auto parent = file_.parent_path(); !parent.empty()) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) {
      throw KvStoreError("cannot open the settings store " + quoted(file_) + ": cannot create the folder " +
                         quoted(parent) + ": " + error.message());
    }
  }

  // No SQLite mutex: the thread rule already keeps the connection on one thread.
  const int opened = sqlite3_open_v2(utf8(file_).c_str(), &db_,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (opened != SQLITE_OK) failOpen(opened, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened));
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // The check comes before anything that writes, so a damaged file is reported exactly as found.
  // One problem is enough to name; the full list would swamp the message.
  if (std::string check = pragmaText("PRAGMA quick_check(1)"); check != "ok") {
    std::replace(check.begin(), check.end(), '\n', ' ');
    failOpen(SQLITE_CORRUPT, "integrity check: " + check);
  }
  if (const std::string mode = pragmaText("PRAGMA journal_mode=WAL"); mode != "wal") {
    failOpen(SQLITE_ERROR, "the file system does not allow write-ahead logging (journal mode stays \"" + mode + "\")");
  }
  exec("PRAGMA synchronous=FULL");
  exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");

  getStmt_ = prepare("SELECT value FROM kv WHERE key = ?1");
  setStmt_ = prepare("INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
}

KvStore::~KvStore() { close(); }

void KvStore::close() noexcept {
  sqlite3_finalize(getStmt_);
  sqlite3_finalize(setStmt_);
  getStmt_ = nullptr;
  setStmt_ = nullptr;
  // Everything in the write-ahead log goes back into the main file and the log is emptied,
  // so that a clean exit leaves one file (closing would do it too, but only when no other
  // connection is open and nothing kept the close from completing).
  if (db_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void KvStore::failOpen(int code, const std::string& detail) {
  close();
  if (isDamage(code)) throw KvStoreError(damagedMessage(file_, detail));
  throw KvStoreError("cannot open the settings store " + quoted(file_) + ": " + detail);
}

void KvStore::exec(const char* sql) {
  char* message = nullptr;
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    const std::string detail = message ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    failOpen(code, detail);
  }
}

std::string KvStore::pragmaText(const char* sql) {
  sqlite3_stmt* stmt = prepare(sql);
  const int code = sqlite3_step(stmt);
  std::string result;
  if (code == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(stmt, 0);
    result = text ? reinterpret_cast<const char*>(text) : "";
  }
  if (code != SQLITE_ROW && code != SQLITE_DONE) {
    const std::string detail = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    failOpen(code, detail);
  }
  sqlite3_finalize(stmt);
  return result;
}

std::vector<std::string> KvStore::keysStartingWith(const std::string& prefix) {
  sqlite3_stmt* stmt = prepare("SELECT key FROM kv WHERE substr(key, 1, length(?1)) = ?1 ORDER BY key");
  std::vector<std::string> keys;
  int code = bindText(stmt, 1, prefix);
  while (code == SQLITE_OK && (code = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(stmt, 0);
    keys.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    code = SQLITE_OK;
  }
  if (code != SQLITE_DONE) {
    const std::string detail = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    throw KvStoreError("cannot list the keys of the settings store " + quoted(file_) + ": " + detail);
  }
  sqlite3_finalize(stmt);
  return keys;
}

sqlite3_stmt* KvStore::prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  const int code = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (code != SQLITE_OK) failOpen(code, sqlite3_errmsg(db_));
  return stmt;
}

std::optional<std::string> KvStore::get(const std::string& key) {
  const StatementUse use(getStmt_);
  auto fail = [&](int code) -> KvStoreError {
    const std::string detail = sqlite3_errmsg(db_);
    if (isDamage(code)) return KvStoreError(damagedMessage(file_, detail));
    return KvStoreError("cannot read \"" + key + "\" from the settings store " + quoted(file_) + ": " + detail);
  };

  if (const int code = bindText(getStmt_, 1, key); code != SQLITE_OK) throw fail(code);
  const int code = sqlite3_step(getStmt_);
  if (code == SQLITE_DONE) return std::nullopt;
  if (code != SQLITE_ROW) throw fail(code);

  const auto* text = sqlite3_column_text(getStmt_, 0);
  const int size = sqlite3_column_bytes(getStmt_, 0);
  if (!text) throw fail(sqlite3_errcode(db_));  // only when out of memory: the column is NOT NULL
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

void KvStore::set(const std::string& key, const std::string& value) {
  const StatementUse use(setStmt_);
  auto fail = [&](int code) -> KvStoreError {
    const std::string detail = sqlite3_errmsg(db_);
    if (isDamage(code)) return KvStoreError(damagedMessage(file_, detail));
    return KvStoreError("cannot save \"" + key + "\" in the settings store " + quoted(file_) + ": " + detail);
  };

  if (const int code = bindText(setStmt_, 1, key); code != SQLITE_OK) throw fail(code);
  if (const int code = bindText(setStmt_, 2, value); code != SQLITE_OK) throw fail(code);
  // One statement is its own transaction: when step reports DONE the commit is synced to disk.
  if (const int code = sqlite3_step(setStmt_); code != SQLITE_DONE) throw fail(code);
}

}  // namespace kt::context
