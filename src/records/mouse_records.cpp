/*
 * Converts button bindings and settings records to and from JSON, and reaches settings by name or
 * DPI stage. Shared field lists drive the conversions: forEachKeyField for bindings and the
 * settings description for MouseConfig, so reading and writing cover the same members. Both
 * records keep their source object and write over a copy of it, which preserves unknown members.
 */
#include "records/mouse_records.h"

#include "records/device_facts.h"
#include "records/settings_description.h"

namespace kt::device {

namespace {

// Record is deduced as const when writing and non-const when reading, so one list serves both. A
// field added here must also be added to MouseKey::operator==, which names its fields itself.
template <class Record, class Fn>
void forEachKeyField(Record& key, Fn&& fn) {
  fn("index", key.index);
  fn("keyValue", key.keyValue);
  fn("keyName", key.keyName);
  fn("lang", key.lang);
  for (const auto& byte : kBindingBytes) fn(byte.name, key.*byte.field);
}

// These overloads let the generic lambdas below pick the right helper from the field's type.
void writeField(nlohmann::ordered_json& j, std::string_view name, const IntField& v) { writeIntField(j, name, v); }
void writeField(nlohmann::ordered_json& j, std::string_view name, const TextField& v) { writeTextField(j, name, v); }
void readField(const nlohmann::ordered_json& j, std::string_view name, IntField& v) { v = readIntField(j, name); }
void readField(const nlohmann::ordered_json& j, std::string_view name, TextField& v) { v = readTextField(j, name); }

void requireObject(const nlohmann::ordered_json& j, const char* what) {
  if (!j.is_object()) throw RecordFormatError(std::string(what) + " must be a JSON object, not " + j.type_name());
}

}  // namespace

// The index fills both index and keyValue. source stays unset, so to_json starts such a binding
// from an empty object.
MouseKey MouseKey::make(int index, int type, int code1, int code2, int code3, std::string keyName, std::string lang) {
  MouseKey key;
  key.index = index;
  key.keyValue = index;
  key.keyName = std::move(keyName);
  key.lang = std::move(lang);
  // The order must match the rows of kBindingBytes, because value i is stored through row i.
  const std::array<int, kBindingBytes.size()> bytes = {type, code1, code2, code3};
  for (std::size_t i = 0; i < bytes.size(); ++i) key.*kBindingBytes[i].field = bytes[i];
  return key;
}

bool MouseKey::operator==(const MouseKey& o) const {
  return index == o.index && keyValue == o.keyValue && keyName == o.keyName && lang == o.lang && type == o.type &&
         code1 == o.code1 && code2 == o.code2 && code3 == o.code3;
}

// Built once, on first use. The views point at the names in the settings table, which must outlive
// them and have at least kSettingsFieldCount rows.
const std::array<std::string_view, kSettingsFieldCount>& MouseConfig::fieldNames() {
  static const auto names = [] {
    std::array<std::string_view, kSettingsFieldCount> out{};
    const auto fields = settingsFields();
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = fields[i].name;
    return out;
  }();
  return names;
}

// Gives nullptr for a name the table does not have, so check the result unless the name came from
// fieldNames().
IntField* MouseConfig::field(std::string_view name) {
  const auto* row = settingsField(name);
  return row ? &(this->*row->member) : nullptr;
}

const IntField* MouseConfig::field(std::string_view name) const {
  const auto* row = settingsField(name);
  return row ? &(this->*row->member) : nullptr;
}

// Unlike field(), this has no null result: the stage goes to dpiStageField unchecked, so pass only
// one it knows.
IntField& MouseConfig::dpiValue(int stage) { return this->*dpiStageField(stage).member; }

const IntField& MouseConfig::dpiValue(int stage) const { return this->*dpiStageField(stage).member; }

// Compares the described settings only; source plays no part.
bool MouseConfig::operator==(const MouseConfig& o) const {
  for (auto name : fieldNames())
    if (*field(name) != *o.field(name)) return false;
  return true;
}

// Returns a copy the caller may change. The first use may parse the device facts and so throw
// DeviceFactsError.
MouseConfig builtinMouseConfig() { return deviceFacts().blankMouseSettings; }

void to_json(nlohmann::ordered_json& j, const MouseKey& key) {
  j = key.source.is_object() ? key.source : nlohmann::ordered_json::object();
  forEachKeyField(key, [&](std::string_view name, const auto& value) { writeField(j, name, value); });
}

void from_json(const nlohmann::ordered_json& j, MouseKey& key) {
  requireObject(j, "a button binding");
  key = MouseKey{};
  forEachKeyField(key, [&](std::string_view name, auto& value) { readField(j, name, value); });
  key.source = j;
}

void to_json(nlohmann::ordered_json& j, const MouseConfig& config) {
  j = config.source.is_object() ? config.source : nlohmann::ordered_json::object();
  for (auto name : MouseConfig::fieldNames()) writeIntField(j, name, *config.field(name));
}

void from_json(const nlohmann::ordered_json& j, MouseConfig& config) {
  requireObject(j, "a settings record");
  config = MouseConfig{};
  // Unlike the blank settings in the device facts, a stored record is not refused here for unknown
  // members, and no range is checked.
  for (auto name : MouseConfig::fieldNames()) *config.field(name) = readIntField(j, name);
  config.source = j;
}

// The ordered and the sorted JSON are different types, so the value is converted by way of its
// text. The result does not keep the member order of source.
void to_json(nlohmann::json& j, const MouseKey& key) {
  nlohmann::ordered_json o = key;
  j = nlohmann::json::parse(o.dump());
}

void to_json(nlohmann::json& j, const MouseConfig& config) {
  nlohmann::ordered_json o = config;
  j = nlohmann::json::parse(o.dump());
}

std::vector<MouseKey> mouseKeysFromJson(const nlohmann::ordered_json& j) {
  if (!j.is_array()) throw RecordFormatError(std::string("a binding list must be a JSON array, not ") + j.type_name());
  std::vector<MouseKey> keys;
  for (std::size_t i = 0; i < j.size(); ++i) {
    try {
      // The first bad binding ends the read, and its position from 1 goes in front of the message.
      keys.push_back(j[i].get<MouseKey>());
    } catch (const RecordFormatError& e) {
      throw RecordFormatError("binding " + std::to_string(i + 1) + ": " + e.what());
    }
  }
  return keys;
}

}  // namespace kt::device
