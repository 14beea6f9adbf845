// The two records that travel to and from the mouse: `MouseKey`, one button binding, and
// `MouseConfig`, the settings. Both are also stored in profiles and profile files, where a
// record may lack fields; a missing field stays missing (and is sent as 0), and a record read
// from JSON keeps its member order and unknown members when it is written back.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "records/record_fields.h"

namespace kt::device {

struct MouseKey {
  IntField index;     // button position, 0 left, 1 right, 2 middle, 3 backward, 4 forward
  IntField keyValue;  // equal to index
  TextField keyName;  // display name or language-pack key; the macro's name for macros
  TextField lang;     // language-pack key of the factory function; empty when read from the mouse
  IntField type;      // binding type
  IntField code1;
  IntField code2;
  IntField code3;

  // The JSON this record was read from (null for records made in code).
  nlohmann::ordered_json source;

  // Its JSON is its own (mouse_records.cpp); the pages declare the type by this name.
  static constexpr const char* tsName = "MouseKey";

  // A fully filled record, as the mouse's bindings read gives them.
  static MouseKey make(int index, int type, int code1, int code2, int code3, std::string keyName = {},
                       std::string lang = {});

  bool operator==(const MouseKey& other) const;
};

// The binding's function as the mouse's slot holds it: four bytes, in slot order, each a field
// of the record under its JSON name. The frame's encoder, the answer's decoder, the gate's byte
// checks and the stored JSON all read this one list.
struct BindingByte {
  const char* name;
  IntField MouseKey::*field;
};
inline constexpr std::array<BindingByte, 4> kBindingBytes = {{
    {"type", &MouseKey::type},
    {"code1", &MouseKey::code1},
    {"code2", &MouseKey::code2},
    {"code3", &MouseKey::code3},
}};

// The settings record's fields; each has its row in records/settings_description.cpp.
inline constexpr std::size_t kSettingsFieldCount = 19;

struct MouseConfig {
  // Its JSON is its own (mouse_records.cpp); the pages declare the type by this name.
  static constexpr const char* tsName = "MouseConfig";
  IntField light_mode;
  IntField report_rate;  // 0 = 125 Hz, 1 = 250 Hz, 2 = 500 Hz, 3 = 1000 Hz
  IntField dpi_index;    // current stage, 0-based
  IntField dpi_flag;     // equals dpi_count whenever the mouse is read
  IntField dpi_count;
  IntField dpi1_value;
  IntField dpi2_value;
  IntField dpi3_value;
  IntField dpi4_value;
  IntField dpi5_value;
  IntField dpi6_value;
  IntField scroll_flag;     // 0 forward, 1 reverse
  IntField lod_value;       // lift-off distance
  IntField sensor_flag;     // bit 1: line correction
  IntField key_respond;     // button response time
  IntField sleep_light;     // minutes before sleep, 0 never
  IntField highspeed_mode;  // 0 off
  IntField wakeup_flag;     // 0 button press, 1 movement or button press
  IntField move_light_flag;

  nlohmann::ordered_json source;

  // Fields in the order the mouse's read lays them out (also the order of a fresh record), as
  // the settings' description lists them.
  static const std::array<std::string_view, kSettingsFieldCount>& fieldNames();
  IntField* field(std::string_view name);
  const IntField* field(std::string_view name) const;

  // dpi1_value ... dpi6_value by stage position 0 to 5.
  IntField& dpiValue(int stage);
  const IntField& dpiValue(int stage) const;

  // Equal when every field is equal; the source JSON does not count.
  bool operator==(const MouseConfig& other) const;
};

// The settings a blank mouse is taken to have (the device facts' blank record).
MouseConfig builtinMouseConfig();

void to_json(nlohmann::ordered_json& j, const MouseKey& key);
void from_json(const nlohmann::ordered_json& j, MouseKey& key);
void to_json(nlohmann::ordered_json& j, const MouseConfig& config);
void from_json(const nlohmann::ordered_json& j, MouseConfig& config);

// Plain-json forms, for code that uses nlohmann::json (member order is not kept there).
void to_json(nlohmann::json& j, const MouseKey& key);
void to_json(nlohmann::json& j, const MouseConfig& config);

// Parses a list of records; throws RecordFormatError when `j` is not an array of objects.
std::vector<MouseKey> mouseKeysFromJson(const nlohmann::ordered_json& j);

}  // namespace kt::device
