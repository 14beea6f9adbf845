/*
 * Reads and writes single members of a JSON record as optional values. A missing or wrong-typed
 * member reads as an empty optional, and the writers turn a target that is not an object into an
 * empty one before they touch it.
 */
#include "records/record_fields.h"

#include <cmath>
#include <limits>

namespace kt::device {

IntField readIntField(const nlohmann::ordered_json& object, std::string_view name) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(name);
  if (it == object.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_unsigned()) return static_cast<std::int64_t>(it->get<std::uint64_t>());
  if (it->is_number_float()) {
    double v = std::trunc(it->get<double>());
    if (!std::isfinite(v)) return std::nullopt;
    // The largest int64 has no exact double and rounds up to 2^63, which does not fit, hence >=
    // and not >; the cast below is undefined for values out of range. So 1e19 reads as missing and
    // -2.7 as -2.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    if (v >= kLimit || v <= -kLimit) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  return std::nullopt;
}

TextField readTextField(const nlohmann::ordered_json& object, std::string_view name) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

void writeIntField(nlohmann::ordered_json& object, std::string_view name, const IntField& value) {
  if (!object.is_object()) object = nlohmann::ordered_json::object();
  auto it = object.find(name);
  if (value) {
    // A member that already holds exactly this number (800.0 for 800) is left as it was written.
    if (it != object.end() && it->is_number() && static_cast<double>(*value) == it->get<double>()) return;
    // A member of 800.5 was read as 800, so the two differ and 800 replaces it.
    object[std::string(name)] = *value;
  } else if (it != object.end() && (it->is_number() || it->is_boolean())) {
    object.erase(it);
  }
}

void writeTextField(nlohmann::ordered_json& object, std::string_view name, const TextField& value) {
  if (!object.is_object()) object = nlohmann::ordered_json::object();
  auto it = object.find(name);
  if (value) {
    object[std::string(name)] = *value;
  } else if (it != object.end() && it->is_string()) {
    object.erase(it);
  }
}

}  // namespace kt::device
