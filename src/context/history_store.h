// The safety net of destructive changes: before each one, what was there (the mouse's bindings
// and settings as last read or written, the stored profile list and macro library) is kept,
// the last 20 per product name, under a key of our own ("kt508wx.history." + product name),
// newest first. The lists are kept as the exact text they were stored as, so a restore puts
// back the very bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "context/kv_store.h"
#include "context/profile_store.h"
#include "records/mouse_records.h"

namespace kt::context {

inline constexpr std::size_t kHistoryLimit = 20;

// What happened, as the entries name it (the pages translate "history_" + the name).
inline constexpr const char* kHistoryFactoryReset = "factoryReset";
inline constexpr const char* kHistoryResetAllBindings = "resetAllBindings";
inline constexpr const char* kHistoryProfileImport = "profileImport";
inline constexpr const char* kHistoryProfileDelete = "profileDelete";
inline constexpr const char* kHistoryMacroDelete = "macroDelete";
inline constexpr const char* kHistoryMacroUpload = "macroUpload";
inline constexpr const char* kHistoryMacroLibraryUpload = "macroLibraryUpload";  // `macro upload FILE`
inline constexpr const char* kHistoryRestore = "restore";
inline constexpr const char* kHistoryMouseDiffered = "mouseDiffered";
inline constexpr const char* kHistoryStoredApplied = "storedApplied";
inline constexpr const char* kHistoryShared = "shared";

struct HistoryEntry {
  std::int64_t time = 0;  // milliseconds since 1970, UTC
  std::string what;       // one of the kHistory names
  std::string detail;     // the profile or macro it concerned, or the restored entry's time
  std::vector<device::MouseKey> mouseKeys;
  std::optional<device::MouseConfig> mouseConfig;
  std::optional<std::string> profiles;  // the stored text of the profile list, when there was one
  std::optional<std::string> macros;    // the stored text of the macro library, when there was one
};

Json historyEntryJson(const HistoryEntry& entry);

class HistoryStore {
 public:
  explicit HistoryStore(KvStore& store) : store_(store) {}

  static std::string storageKey(const std::string& productName) { return "kt508wx.history." + productName; }
  static std::string importedKey(const std::string& productName) { return "kt508wx.imported." + productName; }

  // Called after every entry kept.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // Newest first. A stored value that cannot be read is kept aside (key + ".corrupt") and the
  // history starts afresh.
  std::vector<HistoryEntry> entries(const std::string& productName);
  // Puts `entry` first and drops what passes the limit.
  void keep(const std::string& productName, HistoryEntry entry);

  // Profiles imported and not yet switched to, by name (kept, so that a switch made by a
  // later command still counts as the import's): the first switch to one is kept in the
  // history as the import's.
  void markImported(const std::string& productName, const std::string& profileName);
  // True (and the mark gone) when `profileName` was marked.
  bool takeImported(const std::string& productName, const std::string& profileName);

 private:
  std::vector<std::string> imported(const std::string& productName);
  void storeImported(const std::string& productName, const std::vector<std::string>& names);

  KvStore& store_;
  std::function<void()> onChange_;
};

}  // namespace kt::context
