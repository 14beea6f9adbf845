/*
 * Converts profiles between JSON and typed records without losing what the record has no member
 * for. Reading picks out the known parts and keeps the whole object in `source`; writing starts
 * from that object and lays the known parts over it.
 */
#include "context/profile_record.h"

namespace kt::context {

namespace {

using OJson = nlohmann::ordered_json;

bool markedActive(const OJson& j) {
  if (!j.is_object()) return false;
  const auto it = j.find("active");
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

const std::string& Profile::nameText() const {
  static const std::string none;
  return name ? *name : none;
}

// `source` is left out: profiles that differ only in members unknown here are equal.
bool Profile::operator==(const Profile& o) const {
  return name == o.name && active == o.active && mouseKeys == o.mouseKeys && defaultConfig == o.defaultConfig;
}

void to_json(OJson& j, const Profile& p) {
  const bool fromStore = p.source.is_object();
  j = fromStore ? p.source : OJson::object();
  device::writeTextField(j, "name", p.name);
  // A stored mark stays as it was while it means the same ("active" may be missing, or hold
  // something else than true, on a profile not in use).
  if (!fromStore || p.active != markedActive(p.source)) j["active"] = p.active;
  // An unset part leaves the member from `source` alone, so resetting mouseKeys does not remove
  // stored bindings from the JSON.
  if (p.mouseKeys) j["mouseKeys"] = kt::recordJson(*p.mouseKeys);
  if (p.defaultConfig) j["defaultConfig"] = *p.defaultConfig;
}

void from_json(const OJson& j, Profile& p) {
  if (!j.is_object())
    throw device::RecordFormatError(std::string("a profile must be a JSON object, not ") + j.type_name());
  // Starts afresh, so no part of an earlier value of `p` survives when `j` lacks it.
  p = Profile{};
  p.name = device::readTextField(j, "name");
  p.active = markedActive(j);
  if (auto it = j.find("mouseKeys"); it != j.end()) {
    try {
      p.mouseKeys = device::mouseKeysFromJson(*it);
    } catch (const device::RecordFormatError&) {}
  }
  if (auto it = j.find("defaultConfig"); it != j.end() && it->is_object())
    p.defaultConfig = it->get<device::MouseConfig>();
  p.source = j;
}

std::vector<Profile> profileListFromJson(const OJson& j) {
  if (!j.is_array())
    throw device::RecordFormatError(std::string("a profile list must be a JSON array, not ") + j.type_name());
  std::vector<Profile> list;
  list.reserve(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    try {
      list.push_back(j[i].get<Profile>());
    } catch (const device::RecordFormatError& e) {
      // Counted from 1 for the reader: a bad first item gives "profile 1: ...". One such item
      // refuses the whole list.
      throw device::RecordFormatError("profile " + std::to_string(i + 1) + ": " + e.what());
    }
  }
  return list;
}

}  // namespace kt::context
