// Helpers shared by the stored records (bindings, settings, macros): fields that a stored
// record may lack, and the JSON a record was read from, so that writing it back keeps the
// member order and members this program does not know.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kt::device {

// A record in JSON that is not of the record's shape (not an object, a list that is not a list).
struct RecordFormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A whole-number field that a stored record may lack.
using IntField = std::optional<std::int64_t>;
using TextField = std::optional<std::string>;

// Reads a whole number: numbers lose their fraction, booleans count as 0/1; anything else
// (text, null, objects) counts as missing.
IntField readIntField(const nlohmann::ordered_json& object, std::string_view name);
TextField readTextField(const nlohmann::ordered_json& object, std::string_view name);

// Writes a field into `object` in place: an existing member keeps its position, a new one is
// appended. A missing field removes a member only when that member was one we could read
// (a number), so members we never understood survive untouched.
void writeIntField(nlohmann::ordered_json& object, std::string_view name, const IntField& value);
void writeTextField(nlohmann::ordered_json& object, std::string_view name, const TextField& value);

// The low 8 bits of a field, 0 for a missing one (what the mouse is sent).
inline std::uint8_t wireByte(const IntField& value) {
  return static_cast<std::uint8_t>(static_cast<std::uint64_t>(value.value_or(0)) & 0xFF);
}

}  // namespace kt::device
