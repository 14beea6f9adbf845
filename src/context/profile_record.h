// One named profile as stored and exported: its name, whether it is the one in use, and its
// bindings and settings. Like the records it holds, it keeps the JSON it was read from, so
// members this program does not know (and parts it cannot read) survive a round trip.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/records.h"
#include "records/mouse_records.h"

namespace kt::context {

struct Profile {
  device::TextField name;  // missing, or not text, in a stored record
  bool active = false;     // only the JSON value true counts
  // The parts when they can be read: a list of binding records, a settings record. A part that
  // is missing or of another shape is not sent, and is written back as it was.
  std::optional<std::vector<device::MouseKey>> mouseKeys;
  std::optional<device::MouseConfig> defaultConfig;

  nlohmann::ordered_json source;

  // Its JSON is its own; the pages declare the type by this name.
  static constexpr const char* tsName = "StoredProfile";

  // The name as shown and compared: empty when the record has none.
  const std::string& nameText() const;
  bool operator==(const Profile& other) const;
};

// Throws device::RecordFormatError when `j` is not an object; its parts never throw.
void to_json(nlohmann::ordered_json& j, const Profile& profile);
void from_json(const nlohmann::ordered_json& j, Profile& profile);

// Throws device::RecordFormatError naming the position when an item is not an object.
// Its JSON, as every list of records: kt::recordJson(list).
std::vector<Profile> profileListFromJson(const nlohmann::ordered_json& j);

}  // namespace kt::context
