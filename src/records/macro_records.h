// The macro library's records in their stored form: `Macro` (name, play mode, events) and
// `MacroAction` (one key, delay or mouse-button event). Like the other stored records they keep
// the JSON they were read from, so unknown members and member order survive a round trip.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "records/record_fields.h"

namespace kt::device {

enum class MacroActionType : int { Key = 1, Delay = 2, MouseButton = 3 };

// A key event's web code ("KeyA"), or a mouse button number: text when recorded ("0" to "4"),
// a number when chosen by hand. Absent for delays.
using MacroWebCode = std::variant<std::monostate, std::string, std::int64_t>;

struct MacroAction {
  TextField id;   // random UUID, identifies the event in the editor
  IntField type;  // 1 key, 2 delay, 3 mouse button
  MacroWebCode webCode;
  TextField action;  // "keydown"/"keyup", "mousedown"/"mouseup", or ""/"time" for delays
  IntField delay;    // delays only: milliseconds

  nlohmann::ordered_json source;

  // Its JSON is its own; the pages declare the type by this name.
  static constexpr const char* tsName = "MacroAction";
  bool operator==(const MacroAction& other) const;
};

struct Macro {
  std::string name;
  IntField type;  // play mode 0, 2, 3 or 4; -1 while still unchosen
  std::vector<MacroAction> actions;

  nlohmann::ordered_json source;

  static constexpr const char* tsName = "Macro";
  bool operator==(const Macro& other) const;
};

void to_json(nlohmann::ordered_json& j, const MacroAction& action);
void from_json(const nlohmann::ordered_json& j, MacroAction& action);
void to_json(nlohmann::ordered_json& j, const Macro& macro);
void from_json(const nlohmann::ordered_json& j, Macro& macro);

// A stored library: a JSON array of macros. Throws RecordFormatError with a message
// naming the offending position when `j` is not an array of macro objects.
std::vector<Macro> macroLibraryFromJson(const nlohmann::ordered_json& j);

}  // namespace kt::device
