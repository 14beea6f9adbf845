/*
 * Holds one product's profiles in memory and mirrors each non-empty list to the key-value store.
 * The edits work on a copy of the list and hand it to `replace`, which writes the store, then
 * swaps the memory, then calls the listener; a bad position that throws does so before anything
 * has changed. initProfiles has to come first, as it sets the product name the storage key is
 * built from.
 */
#include "context/profile_store.h"

#include <stdexcept>

#include "base/console.h"

namespace kt::context {

// Built on the first call and shared after that. It goes through profileListFromJson so that
// built-in profiles carry a `source` just as stored ones do.
const std::vector<Profile>& builtinProfileList() {
  static const std::vector<Profile> list = [] {
    struct Row {
      const char* keyName;
      const char* lang;
      int type;
      int code1;
    };
    const Row rows[] = {
        {"leftButton", "102", 32, 1},  {"rightButton", "104", 32, 2}, {"middleButton", "105", 32, 4},
        {"backward", "107", 32, 8},    {"forward", "106", 32, 16},    {"110_dpi", "110_dpi", 33, 85},
        {"108", "108", 33, 170},       {"109", "109", 33, 170},       {"111_dpisubtract", "111_dpisubtract", 33, 170},
        {"fireKey", "fireKey", 33, 97}};
    Json keys = Json::array();
    // Serves as both index and keyValue, so the order of the rows above decides them: leftButton
    // gets 0, fireKey 9.
    int index = 0;
    for (const auto& r : rows) {
      keys.push_back({{"index", index},
                      {"keyValue", index},
                      {"keyName", r.keyName},
                      {"lang", r.lang},
                      {"type", r.type},
                      {"code1", r.code1},
                      {"code2", 0},
                      {"code3", 0}});
      ++index;
    }
    Json config = {{"report_rate", 3},   {"dpi_index", 2},      {"dpi_flag", 6},      {"dpi_count", 6},
                   {"dpi1_value", 800},  {"dpi2_value", 1600},  {"dpi3_value", 2400}, {"dpi4_value", 3200},
                   {"dpi5_value", 5000}, {"dpi6_value", 12000}, {"scroll_flag", 0},   {"lod_value", 1},
                   {"sensor_flag", 53},  {"key_respond", 8},    {"sleep_light", 10},  {"highspeed_mode", 0}};
    return profileListFromJson(Json::array(
        {Json{{"name", "onboardConfig"}, {"active", true}, {"mouseKeys", keys}, {"defaultConfig", config}}}));
  }();
  return list;
}

LoadOutcome loadStoredJson(KvStore& store, const std::string& key, const std::function<void(Json)>& take) {
  auto text = store.get(key);
  if (!text) return LoadOutcome::Missing;
  auto parsed = Json::parse(*text, nullptr, false);
  // These count as nothing stored, so no backup is made. An empty list is not among them: it goes
  // to `take` and is reported as Stored.
  bool noValue = !parsed.is_discarded() && (parsed.is_null() || parsed == false || parsed == 0 || parsed == "");
  if (noValue) return LoadOutcome::Missing;
  std::string problem = parsed.is_discarded() ? "not JSON" : !parsed.is_array() ? "not a list" : "";
  if (problem.empty()) {
    // Only RecordFormatError means damage; whatever else `take` throws goes on to the caller.
    try {
      take(std::move(parsed));
    } catch (const device::RecordFormatError& e) { problem = e.what(); }
  }
  if (!problem.empty()) {
    // Keep the damaged text where the user (or support) can still find it, never over an
    // earlier copy: the first free of key.corrupt, key.corrupt.2, ...
    std::string backup = key + ".corrupt";
    // With .corrupt and .corrupt.2 both taken, the third round settles on .corrupt.3.
    for (int n = 2; store.get(backup); ++n) backup = key + ".corrupt." + std::to_string(n);
    // The copy must be made before returning: initProfiles then writes the built-in list over the
    // damaged text under `key`.
    store.set(backup, *text);
    logError("the stored value under \"" + key + "\" cannot be read (" + problem + "); it was kept under \"" + backup +
             "\" and a fresh list is used");
    return LoadOutcome::Damaged;
  }
  return LoadOutcome::Stored;
}

StoredProfileNames storedProfileNames(KvStore& store, const std::string& product) {
  StoredProfileNames out;
  std::vector<Profile> list;
  try {
    auto text = store.get(ProfileStore::keyFor(product));
    if (text && !text->empty()) list = profileListFromJson(Json::parse(*text));
  } catch (const std::exception& e) {
    logWarn("the profiles of " + product + " could not be read: " + e.what());
    return out;
  }
  // Filled in only once the whole list has been read, so a failure above leaves both members
  // empty.
  for (const auto& p : list) {
    out.names.push_back(p.nameText());
    if (p.active && out.active.empty()) out.active = p.nameText();
  }
  return out;
}

bool ProfileStore::initProfiles(const std::string& productName) {
  // Without this, the new product's list would be written under a key that belongs to the former
  // one. For a new product, setMirrorKey therefore has to be called after initProfiles, and the
  // mirror is first written at the next change.
  if (productName != productName_) mirrorKey_.clear();
  productName_ = productName;
  std::vector<Profile> list;
  lastOutcome_ = loadStoredJson(store_, storageKey(), [&](Json j) { list = profileListFromJson(j); });
  // Goes through `replace` even for a list just loaded, so loading also writes the store and calls
  // the listener.
  replace(lastOutcome_ == LoadOutcome::Stored ? std::move(list) : builtinProfileList());
  return lastOutcome_ == LoadOutcome::Stored;
}

void ProfileStore::replace(std::vector<Profile> list) {
  // An empty list is never written: the next start would find no profile to land changes in.
  if (!list.empty()) {
    const auto text = kt::recordJson(list).dump();
    store_.set(storageKey(), text);
    if (!mirrorKey_.empty()) store_.set(mirrorKey_, text);
  }
  profiles_ = std::move(list);
  // Last, so that a listener reading profiles() sees the new list.
  if (onChange_) onChange_();
}

void ProfileStore::setProfiles(std::vector<Profile> list) { replace(std::move(list)); }

// Neither the name nor the number of profiles is checked here; createNameProblem is the test for
// the name. The copy takes over `source` too, with any members unknown to this program.
void ProfileStore::createProfile(const std::string& name, std::size_t sourcePosition) {
  auto list = profiles_;
  Profile copy = list.at(sourcePosition);
  copy.name = name;
  copy.active = false;
  list.push_back(std::move(copy));
  replace(std::move(list));
}

void ProfileStore::renameProfile(std::size_t position, const std::string& name) {
  auto list = profiles_;
  list.at(position).name = name;
  replace(std::move(list));
}

void ProfileStore::delProfile(std::size_t position) {
  // An empty list is never stored, so deleting the last profile would come back at the next
  // start and leave nothing for changes to land in meanwhile.
  if (profiles_.size() <= 1) throw std::logic_error("the last profile cannot be deleted");
  auto list = profiles_;
  // The mark passes to the neighbour before, or to the next one for position 0, and must do so
  // before the erase shifts positions: of three profiles, deleting 0 marks 1, which then becomes
  // 0.
  if (list.at(position).active) list[position == 0 ? 1 : position - 1].active = true;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
  replace(std::move(list));
}

void ProfileStore::activeProfile(std::size_t position) {
  auto list = profiles_;
  // Looks idle but is the range check: without it, a position past the end would clear every mark
  // and store that.
  list.at(position);
  for (std::size_t i = 0; i < list.size(); ++i) list[i].active = i == position;
  replace(std::move(list));
}

void ProfileStore::changeProfile(std::size_t position, Profile profile) {
  auto list = profiles_;
  list.at(position) = std::move(profile);
  // The changed profile becomes the active one, whatever mark it came with.
  for (std::size_t i = 0; i < list.size(); ++i) list[i].active = i == position;
  replace(std::move(list));
}

std::optional<std::size_t> ProfileStore::activeProfilePosition() const {
  for (std::size_t i = 0; i < profiles_.size(); ++i)
    if (profiles_[i].active) return i;
  return std::nullopt;
}

// Not a plain read: with no profile active it marks the first, which writes the store and calls
// the listener. activeProfilePosition is the one that changes nothing.
std::size_t ProfileStore::currentProfilePosition() {
  if (auto active = activeProfilePosition()) return *active;
  if (profiles_.empty()) throw std::out_of_range("there is no profile");
  auto list = profiles_;
  list[0].active = true;
  replace(std::move(list));
  return 0;
}

Profile ProfileStore::currentProfile() { return profiles_.at(currentProfilePosition()); }

void ProfileStore::updateMouseKeys(std::size_t position, std::vector<device::MouseKey> mouseKeys) {
  // Ignored without a word, where renameProfile would throw std::out_of_range for the same
  // position.
  if (position >= profiles_.size()) return;
  auto list = profiles_;
  list[position].mouseKeys = std::move(mouseKeys);
  replace(std::move(list));
}

void ProfileStore::updateMouseConfig(std::size_t position, device::MouseConfig config) {
  if (position >= profiles_.size()) return;
  auto list = profiles_;
  // Replaces the settings as a whole; nothing is merged with the former record.
  list[position].defaultConfig = std::move(config);
  replace(std::move(list));
}

}  // namespace kt::context
