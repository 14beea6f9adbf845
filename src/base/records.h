// Records described once: a struct lists its members (`members()`), and its JSON, its reading
// from JSON and its TypeScript type follow from that list. The view models' state uses the
// same types (views/state_description.h), so the types the pages are written against are
// written from the C++ ones.
#pragma once

#include <algorithm>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace kt {

using OrderedJson = nlohmann::ordered_json;

// One member of a record: its JSON key, the member, a note for the TypeScript reader, and the
// page's type where it is narrower than the C++ one (a string that is one of a few words).
template <class R, class M>
struct Member {
  const char* name;
  M R::*pointer;
  const char* note = nullptr;
  const char* tsType = nullptr;
};

template <class R, class M>
constexpr Member<R, M> member(const char* name, M R::*pointer, const char* note = nullptr,
                              const char* tsType = nullptr) {
  return {name, pointer, note, tsType};
}

// A record: a struct with `static constexpr const char* tsName` and `static constexpr auto
// members()` returning a tuple of `member(...)`.
template <class T>
concept Record = requires {
  { T::tsName } -> std::convertible_to<const char*>;
  T::members();
};

// The TypeScript interfaces a description needs, in the order they were first met.
class TsTypes {
 public:
  bool has(const std::string& name) const { return written_.count(name) != 0; }
  void add(const std::string& name, std::string text) {
    if (written_.insert(name).second) out_.push_back(std::move(text));
  }
  std::string text() const {
    std::string all;
    for (const auto& part : out_) all += part + "\n";
    return all;
  }

 private:
  std::set<std::string> written_;
  std::vector<std::string> out_;
};

template <class T>
std::string tsTypeOf(TsTypes& types);

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Inner = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Inner = T;
};

inline std::string comment(const char* note, const char* indent) {
  if (!note) return {};
  std::string out;
  std::string text = note;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += std::string(indent) + "// " + text.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return out;
}

// A member's name as TypeScript takes it: quoted where it is no identifier ("2.4G").
inline std::string tsMemberName(const char* name) {
  const std::string text = name;
  const bool identifier =
      !text.empty() && !(text[0] >= '0' && text[0] <= '9') && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
      });
  return identifier ? text : "\"" + text + "\"";
}

template <Record R>
void writeRecord(TsTypes& types) {
  if (types.has(R::tsName)) return;
  std::string body;
  std::apply(
      [&](const auto&... m) {
        ((body += comment(m.note, "  ") + "  " + tsMemberName(m.name) + ": " +
                  (m.tsType ? std::string(m.tsType)
                            : tsTypeOf<std::remove_cvref_t<decltype(std::declval<R>().*(m.pointer))>>(types)) +
                  ";\n"),
         ...);
      },
      R::members());
  types.add(R::tsName, std::string("export interface ") + R::tsName + " {\n" + body + "}\n");
}

}  // namespace detail

// The TypeScript of a C++ value type as `recordJson` writes it.
template <class T>
std::string tsTypeOf(TsTypes& types) {
  if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else if constexpr (std::is_arithmetic_v<T>) {
    return "number";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<T, OrderedJson>) {
    return "unknown";
  } else if constexpr (detail::IsOptional<T>::value) {
    return tsTypeOf<typename detail::IsOptional<T>::Inner>(types) + " | null";
  } else if constexpr (detail::IsVector<T>::value) {
    auto inner = tsTypeOf<typename detail::IsVector<T>::Inner>(types);
    return inner.find(' ') == std::string::npos ? inner + "[]" : "(" + inner + ")[]";
  } else if constexpr (Record<T>) {
    detail::writeRecord<T>(types);
    return T::tsName;
  } else if constexpr (requires { T::tsName; }) {
    // A record with JSON of its own (kept members, its own order): the pages declare its type.
    return T::tsName;
  } else {
    static_assert(sizeof(T) == 0, "a state value needs a TypeScript type: make it a Record");
  }
}

// The JSON of a described value: a record's members under their names in the order listed,
// an optional's value or null, a list's items; anything else as nlohmann writes it.
template <class T>
OrderedJson recordJson(const T& value) {
  if constexpr (detail::IsOptional<T>::value) {
    return value ? recordJson(*value) : OrderedJson(nullptr);
  } else if constexpr (detail::IsVector<T>::value) {
    OrderedJson out = OrderedJson::array();
    for (const auto& item : value) out.push_back(recordJson(item));
    return out;
  } else if constexpr (Record<T>) {
    OrderedJson out = OrderedJson::object();
    std::apply([&](const auto&... m) { ((out[m.name] = recordJson(value.*(m.pointer))), ...); }, T::members());
    return out;
  } else {
    return OrderedJson(value);
  }
}

// Reads `json` into `value` where it has the value's form: a record member by member (a
// member missing or of another form keeps what `value` holds), a list item by item, an
// optional from null or its value. False when `json` (or any part of it) had another form.
template <class T>
bool readRecordJson(const OrderedJson& json, T& value) {
  if constexpr (detail::IsOptional<T>::value) {
    if (json.is_null()) {
      value.reset();
      return true;
    }
    typename detail::IsOptional<T>::Inner inner{};
    if (value) inner = *value;
    bool ok = readRecordJson(json, inner);
    value = std::move(inner);
    return ok;
  } else if constexpr (detail::IsVector<T>::value) {
    if (!json.is_array()) return false;
    T items;
    bool ok = true;
    for (const auto& item : json) {
      typename detail::IsVector<T>::Inner one{};
      ok = readRecordJson(item, one) && ok;
      items.push_back(std::move(one));
    }
    value = std::move(items);
    return ok;
  } else if constexpr (Record<T>) {
    if (!json.is_object()) return false;
    bool ok = true;
    std::apply(
        [&](const auto&... m) {
          (([&] {
             auto it = json.find(m.name);
             if (it != json.end()) ok = readRecordJson(*it, value.*(m.pointer)) && ok;
           }()),
           ...);
        },
        T::members());
    return ok;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) return false;
    value = json.get<bool>();
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    if (!json.is_number()) return false;
    const double d = json.get<double>();
    if (d != static_cast<double>(static_cast<long long>(d)) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
        d > static_cast<double>(std::numeric_limits<T>::max()))
      return false;
    value = static_cast<T>(d);
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!json.is_number()) return false;
    value = json.get<T>();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) return false;
    value = json.get<std::string>();
    return true;
  } else if constexpr (std::is_same_v<T, OrderedJson>) {
    value = json;
    return true;
  } else {
    static_assert(sizeof(T) == 0, "no JSON reading for this type: make it a Record");
  }
}

}  // namespace kt
