/*
 * Keeps two lists per product as JSON text in the store: history entries, newest first and limited
 * in number, and the names of imported profiles. Each operation reads its list afresh, and a
 * change writes the whole list back, so nothing is cached here. Entries pass through a pair of
 * converters that must agree on the field names and on null for an absent part.
 */
#include "context/history_store.h"

#include <algorithm>

#include "base/records.h"

namespace kt::context {

namespace {

// Time, what and mouseKeys are required: at() throws a JSON exception when one is missing, which
// entries() turns into a RecordFormatError. A missing detail reads as empty text.
HistoryEntry entryOf(const Json& j) {
  if (!j.is_object()) throw device::RecordFormatError("a history entry is not a record");
  HistoryEntry e;
  e.time = j.at("time").get<std::int64_t>();
  e.what = j.at("what").get<std::string>();
  e.detail = j.value("detail", std::string());
  const auto& keys = j.at("mouseKeys");
  if (!keys.is_array()) throw device::RecordFormatError("a history entry's bindings are not a list");
  for (const auto& k : keys) e.mouseKeys.push_back(k.get<device::MouseKey>());
  if (j.contains("mouseConfig") && !j["mouseConfig"].is_null())
    e.mouseConfig = j["mouseConfig"].get<device::MouseConfig>();
  // Profiles and macros stay unparsed text, just as the store held them, so a restore can put them
  // back unchanged.
  if (j.contains("profiles") && j["profiles"].is_string()) e.profiles = j["profiles"].get<std::string>();
  if (j.contains("macros") && j["macros"].is_string()) e.macros = j["macros"].get<std::string>();
  return e;
}

}  // namespace

Json historyEntryJson(const HistoryEntry& e) {
  Json j = {{"time", e.time}, {"what", e.what}, {"detail", e.detail}, {"mouseKeys", kt::recordJson(e.mouseKeys)}};
  j["mouseConfig"] = e.mouseConfig ? Json(*e.mouseConfig) : Json();
  j["profiles"] = e.profiles ? Json(*e.profiles) : Json();
  j["macros"] = e.macros ? Json(*e.macros) : Json();
  return j;
}

std::vector<HistoryEntry> HistoryStore::entries(const std::string& productName) {
  std::vector<HistoryEntry> list;
  loadStoredJson(store_, storageKey(productName), [&](Json j) {
    try {
      for (const auto& e : j) list.push_back(entryOf(e));
    } catch (const Json::exception& e) {
      list.clear();
      throw device::RecordFormatError(e.what());
    }
  });
  return list;
}

void HistoryStore::keep(const std::string& productName, HistoryEntry entry) {
  auto list = entries(productName);
  // The new entry goes in front and the cut falls on the oldest. Positions shift by one, so an
  // entry at 0 is at 1 afterwards; a caller must fetch its entry before keeping another.
  list.insert(list.begin(), std::move(entry));
  if (list.size() > kHistoryLimit) list.resize(kHistoryLimit);
  Json out = Json::array();
  for (const auto& e : list) out.push_back(historyEntryJson(e));
  store_.set(storageKey(productName), out.dump());
  // Called after the store is written, so a listener that reads the list finds the new entry.
  if (onChange_) onChange_();
}

std::vector<std::string> HistoryStore::imported(const std::string& productName) {
  std::vector<std::string> names;
  loadStoredJson(store_, importedKey(productName), [&](Json j) {
    for (const auto& n : j) {
      if (!n.is_string()) throw device::RecordFormatError("an imported profile's name is not text");
      names.push_back(n.get<std::string>());
    }
  });
  return names;
}

void HistoryStore::storeImported(const std::string& productName, const std::vector<std::string>& names) {
  store_.set(importedKey(productName), Json(names).dump());
}

void HistoryStore::markImported(const std::string& productName, const std::string& profileName) {
  auto names = imported(productName);
  // Each name is held once; marking it again writes nothing.
  if (std::find(names.begin(), names.end(), profileName) != names.end()) return;
  names.push_back(profileName);
  storeImported(productName, names);
}

// Answers whether the profile was marked and removes the mark, so a second call for the same name
// gives false.
bool HistoryStore::takeImported(const std::string& productName, const std::string& profileName) {
  auto names = imported(productName);
  auto at = std::find(names.begin(), names.end(), profileName);
  if (at == names.end()) return false;
  names.erase(at);
  storeImported(productName, names);
  return true;
}

}  // namespace kt::context
