// The named profiles of one product: complete sets of button bindings and settings, one of
// them active, kept in the key-value store under "kx_mouse_profiles_" + product name.
//
// Profiles are held in their stored JSON form (ordered), so a list written by an earlier
// version keeps its member order and any members this version does not know.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "context/kv_store.h"

namespace kt::context {

using Json = nlohmann::ordered_json;

// The list a product starts from when it has no stored profiles: one active "onboardConfig".
const Json& builtinProfileList();

// What loading found under a store key.
enum class LoadOutcome {
  Stored,   // a stored list was found and used
  Missing,  // nothing stored: the built-in list (profiles) or an empty library (macros)
  Damaged,  // the stored text was not a JSON list: kept under key + ".corrupt", started afresh
};

class ProfileStore {
 public:
  explicit ProfileStore(KvStore& store) : store_(store) {}

  const Json& profiles() const { return profiles_; }
  const std::string& productName() const { return productName_; }
  std::string storageKey() const { return "kx_mouse_profiles_" + productName_; }

  // Called after every change of the list.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // Loads the product's profiles, or a fresh copy of the built-in list when none are stored
  // (or the stored text is damaged), and writes the result back. True when a stored list
  // was found.
  bool initProfiles(const std::string& productName);
  LoadOutcome lastLoadOutcome() const { return lastOutcome_; }

  // Throws std::invalid_argument when `list` is not an array.
  void setProfiles(Json list);
  void createProfile(const std::string& name, std::size_t sourcePosition);
  void renameProfile(std::size_t position, const std::string& name);
  // Throws std::logic_error for the only profile.
  void delProfile(std::size_t position);
  void activeProfile(std::size_t position);
  void changeProfile(std::size_t position, Json profile);
  // The first active profile; with none active, the first is made active and returned.
  Json currentProfile();
  // Position of the profile `currentProfile` returns.
  std::size_t currentProfilePosition();
  // Position of the first active profile, changing nothing; none for an empty list or one
  // without an active profile. Only the JSON value true counts as active.
  std::optional<std::size_t> activeProfilePosition() const;
  // Positions outside the list change nothing.
  void updateMouseKeys(std::size_t position, Json mouseKeys);
  void updateMouseConfig(std::size_t position, Json config);
  // Writes the list under the store's key when it is not empty.
  void saveProfiles(const Json& list);

 private:
  void replace(Json list);

  KvStore& store_;
  std::string productName_;
  Json profiles_ = Json::array();
  LoadOutcome lastOutcome_ = LoadOutcome::Missing;
  std::function<void()> onChange_;
};

// Reads a JSON list stored under `key`. Null, false, 0 and empty text count as no value. A
// text that is not JSON, or not a list, is copied to key + ".corrupt" (or the first free
// key + ".corrupt.N" when that holds an earlier copy) and reported as Damaged.
LoadOutcome loadStoredJson(KvStore& store, const std::string& key, Json& out);

}  // namespace kt::context
