/*
 * Converts macros and their events to and from JSON without losing members the records have no
 * field for. Reading keeps the whole object in source; writing starts from that copy and sets the
 * known members over it. Errors travel outwards as RecordFormatError, gaining the event's and then
 * the macro's position.
 */
#include "records/macro_records.h"

#include "base/records.h"

namespace kt::device {

namespace {

MacroWebCode readWebCode(const nlohmann::ordered_json& j) {
  auto it = j.find("webCode");
  if (it == j.end()) return std::monostate{};
  if (it->is_string()) return it->get<std::string>();
  // A boolean is no web code, whatever readIntField makes of it.
  if (auto number = readIntField(j, "webCode"); number && !it->is_boolean()) return *number;
  return std::monostate{};
}

void writeWebCode(nlohmann::ordered_json& j, const MacroWebCode& webCode) {
  if (const auto* text = std::get_if<std::string>(&webCode)) {
    j["webCode"] = *text;
  } else if (const auto* number = std::get_if<std::int64_t>(&webCode)) {
    writeIntField(j, "webCode", *number);
  } else if (auto it = j.find("webCode"); it != j.end() && (it->is_string() || it->is_number())) {
    // Only forms that readWebCode would take are removed. A null or boolean was read as absent, so
    // it stays as it was written.
    j.erase(it);
  }
}

[[noreturn]] void typeError(const std::string& message) { throw RecordFormatError(message); }

}  // namespace

// source is left out, so events that differ only in unknown members are equal.
bool MacroAction::operator==(const MacroAction& o) const {
  return id == o.id && type == o.type && webCode == o.webCode && action == o.action && delay == o.delay;
}

bool Macro::operator==(const Macro& o) const { return name == o.name && type == o.type && actions == o.actions; }

void to_json(nlohmann::ordered_json& j, const MacroAction& a) {
  j = a.source.is_object() ? a.source : nlohmann::ordered_json::object();
  writeTextField(j, "id", a.id);
  writeIntField(j, "type", a.type);
  writeWebCode(j, a.webCode);
  writeTextField(j, "action", a.action);
  writeIntField(j, "delay", a.delay);
}

void from_json(const nlohmann::ordered_json& j, MacroAction& a) {
  if (!j.is_object()) typeError(std::string("a macro event must be a JSON object, not ") + j.type_name());
  // Clears values left from earlier use of the object.
  a = MacroAction{};
  a.id = readTextField(j, "id");
  a.type = readIntField(j, "type");
  a.webCode = readWebCode(j);
  a.action = readTextField(j, "action");
  a.delay = readIntField(j, "delay");
  a.source = j;
}

void to_json(nlohmann::ordered_json& j, const Macro& m) {
  j = m.source.is_object() ? m.source : nlohmann::ordered_json::object();
  j["name"] = m.name;
  writeIntField(j, "type", m.type);
  // Replaces the list in source with one built from the current events, so edits, removals and
  // reordering take effect.
  j["actions"] = kt::recordJson(m.actions);
}

void from_json(const nlohmann::ordered_json& j, Macro& m) {
  if (!j.is_object()) typeError(std::string("a macro must be a JSON object, not ") + j.type_name());
  m = Macro{};
  m.name = readTextField(j, "name").value_or("");
  m.type = readIntField(j, "type");
  // Absent or null means no events; any other value that is not an array is refused.
  if (auto it = j.find("actions"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) typeError("the \"actions\" of a macro must be a JSON array");
    for (std::size_t i = 0; i < it->size(); ++i) {
      try {
        // The rethrow adds the position from 1; inside a library the message then begins "macro 2:
        // event 3: ".
        m.actions.push_back((*it)[i].get<MacroAction>());
      } catch (const RecordFormatError& e) { typeError("event " + std::to_string(i + 1) + ": " + e.what()); }
    }
  }
  m.source = j;
}

// One bad macro refuses the whole library; no partial list is returned.
std::vector<Macro> macroLibraryFromJson(const nlohmann::ordered_json& j) {
  if (!j.is_array()) typeError(std::string("a macro library must be a JSON array, not ") + j.type_name());
  std::vector<Macro> library;
  for (std::size_t i = 0; i < j.size(); ++i) {
    try {
      library.push_back(j[i].get<Macro>());
    } catch (const RecordFormatError& e) { typeError("macro " + std::to_string(i + 1) + ": " + e.what()); }
  }
  return library;
}

}  // namespace kt::device
