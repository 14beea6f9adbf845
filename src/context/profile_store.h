// The named profiles of one product: complete sets of button bindings and settings, one of
// them active, kept in the key-value store under "kx_mouse_profiles_" + product name.
//
// Profiles are typed records that keep the JSON they were read from, so a list written by an
// earlier version keeps its member order and any members this version does not know.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "context/kv_store.h"
#include "context/profile_record.h"

namespace kt::context {

using Json = nlohmann::ordered_json;

// The list a product starts from when it has no stored profiles: one active "onboardConfig".
const std::vector<Profile>& builtinProfileList();

// What loading found under a store key.
enum class LoadOutcome {
  Stored,   // a stored list was found and used
  Missing,  // nothing stored: the built-in list (profiles) or an empty library (macros)
  Damaged,  // the stored text was not a list of records: kept under key + ".corrupt", started afresh
};

// The product's profile names as stored now and the one in use, only read (a damaged value is
// logged, not moved aside): whichever page changed the list last wrote it there.
struct StoredProfileNames {
  std::vector<std::string> names;
  std::string active;
};
StoredProfileNames storedProfileNames(KvStore& store, const std::string& product);

class ProfileStore {
 public:
  explicit ProfileStore(KvStore& store) : store_(store) {}

  const std::vector<Profile>& profiles() const { return profiles_; }
  const std::string& productName() const { return productName_; }
  std::string storageKey() const { return keyFor(productName_); }
  static std::string keyFor(const std::string& productName) { return "kx_mouse_profiles_" + productName; }
  // Every later write of the list goes to this key too (a product name sharing the list);
  // empty: none.
  void setMirrorKey(std::string key) { mirrorKey_ = std::move(key); }

  // Called after every change of the list.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // Loads the product's profiles, or a fresh copy of the built-in list when none are stored
  // (or the stored text is damaged), and writes the result back. True when a stored list
  // was found.
  bool initProfiles(const std::string& productName);
  LoadOutcome lastLoadOutcome() const { return lastOutcome_; }

  void setProfiles(std::vector<Profile> list);
  void createProfile(const std::string& name, std::size_t sourcePosition);
  void renameProfile(std::size_t position, const std::string& name);
  // Throws std::logic_error for the only profile.
  void delProfile(std::size_t position);
  void activeProfile(std::size_t position);
  void changeProfile(std::size_t position, Profile profile);
  // The first active profile; with none active, the first is made active and returned.
  Profile currentProfile();
  // Position of the profile `currentProfile` returns.
  std::size_t currentProfilePosition();
  // Position of the first active profile, changing nothing; none for an empty list or one
  // without an active profile.
  std::optional<std::size_t> activeProfilePosition() const;
  // Positions outside the list change nothing.
  void updateMouseKeys(std::size_t position, std::vector<device::MouseKey> mouseKeys);
  void updateMouseConfig(std::size_t position, device::MouseConfig config);

 private:
  // Writes the list under the store's key (when it is not empty) and makes it current.
  void replace(std::vector<Profile> list);

  KvStore& store_;
  std::string productName_;
  std::string mirrorKey_;
  std::vector<Profile> profiles_;
  LoadOutcome lastOutcome_ = LoadOutcome::Missing;
  std::function<void()> onChange_;
};

// Reads a JSON list stored under `key` and hands it to `take`, which keeps it (making its
// records of it) and throws device::RecordFormatError for a list it cannot take. Null, false,
// 0 and empty text count as no value. A text that is not JSON, not a list, or not one `take`
// takes, is copied to key + ".corrupt" (or the first free key + ".corrupt.N" when that holds
// an earlier copy) and reported as Damaged.
LoadOutcome loadStoredJson(KvStore& store, const std::string& key, const std::function<void(Json)>& take);

}  // namespace kt::context
