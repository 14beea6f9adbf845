/*
 * Rules for mouse button bindings: naming a keyboard binding by layout, recognising a factory
 * binding, checking a dropped key, and rewriting a list of bindings. They are free functions that
 * keep no state between calls. The rewriting ones take the list by value and return the changed
 * copy, so the caller's list changes only when the result is stored. Macro bindings hold in
 * `code1` the macro's position in the library, which is why deleting a macro must renumber them.
 */
#include "views/keys/binding_rules.h"

#include "keys/binding_name.h"

#include <array>
#include <charconv>

#include "base/json_input.h"
#include "model/write_gate.h"

namespace kt::views {

// Builds the label from the modifiers in `code1`, each followed by "+", and the layout's label for
// `code2`. Nothing comes back for another binding type, a binding the palettes already name, or a
// key the layout has no label for.
std::optional<std::string> keyboardLabel(const keys::KeyLayout& layout, int type, int code1, int code2) {
  if (type != BindingType::Keyboard) return std::nullopt;
  // A shortcut the palettes name (Copy, "Ctrl + Z") keeps that name.
  const auto& tables = keys::newKeyInfos();
  for (const auto* groups : {&tables.systemKey, &tables.other})
    for (const auto& group : *groups)
      for (const auto& row : group.keycodes)
        if (row.hasBinding(type, code1, code2, 0)) return std::nullopt;
  auto label = layout.labelOf(code2);
  if (!label) return std::nullopt;
  std::string name;
  for (const auto modifier : keys::modifierNames(code1)) name.append(modifier).append("+");
  return name + *label;
}

namespace {

struct FactoryFunction {
  int type;
  int code1;
  std::optional<int> code2;  // compared only when given
};

// The H8 form's positions 5 to 9, past the model's buttons.
constexpr std::size_t kFirstH8Position = 5;
// Indexed by position minus 5, so position 7 is compared with the third row, codes 56 and 255. The
// last row leaves `code2` open, and any value there matches.
constexpr std::array<FactoryFunction, 5> kH8Functions = {{
    {BindingType::DpiStep, 1, 1},
    {BindingType::MouseFunction, 56, 1},
    {BindingType::MouseFunction, 56, 255},
    {BindingType::DpiStep, 1, 2},
    {BindingType::MouseFunction, 97, std::nullopt},
}};

constexpr std::size_t kMaxPayloadNameBytes = 256;

std::optional<int> byteValue(const nlohmann::ordered_json& value) {
  std::int64_t number = 0;
  if (value.is_number_integer()) {
    number = value.get<std::int64_t>();
  } else if (value.is_number_float()) {
    double d = value.get<double>();
    if (d != static_cast<double>(static_cast<std::int64_t>(d))) return std::nullopt;
    number = static_cast<std::int64_t>(d);
  } else if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // `from_chars` stops at the first character that is not a digit, so the end check is what
    // refuses trailing text.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (number < 0 || number > 255) return std::nullopt;
  return static_cast<int>(number);
}

}  // namespace

bool isVariantH8(std::string_view productName) { return productName.find("H8") != std::string_view::npos; }

bool isDefaultBinding(int position, const MouseKey& key, bool variantH8, const std::vector<MouseKey>& factory) {
  if (position < 0) return false;
  const auto p = static_cast<std::size_t>(position);
  // The factory list decides for each position it covers, even on an H8, and compares only `type`
  // and `code1`. The H8 table is reached only for positions past the list's end.
  if (p < factory.size()) return key.type == factory[p].type && key.code1 == factory[p].code1;
  if (!variantH8 || p < kFirstH8Position || p >= kFirstH8Position + kH8Functions.size()) return false;
  const auto& f = kH8Functions[p - kFirstH8Position];
  if (key.type != f.type || key.code1 != f.code1) return false;
  return !f.code2 || key.code2 == *f.code2;
}

// Takes either a JSON object or a string holding one. The name and all four numbers must be
// present and valid, or the whole payload is refused; nothing is filled in by default.
std::optional<KeyDragPayload> parseKeyDragPayload(const nlohmann::ordered_json& data) {
  nlohmann::ordered_json object = data;
  if (data.is_string()) {
    object = parseOutsideJson<nlohmann::ordered_json>(data.get_ref<const std::string&>());
    if (object.is_discarded()) return std::nullopt;
  }
  if (!object.is_object()) return std::nullopt;
  auto name = object.find("keyName");
  if (name == object.end() || !name->is_string() || name->get_ref<const std::string&>().size() > kMaxPayloadNameBytes)
    return std::nullopt;
  KeyDragPayload payload;
  payload.keyName = name->get<std::string>();
  for (auto [field, target] : {std::pair{"type", &payload.type}, std::pair{"code1", &payload.code1},
                               std::pair{"code2", &payload.code2}, std::pair{"code3", &payload.code3}}) {
    auto it = object.find(field);
    if (it == object.end()) return std::nullopt;
    auto value = byteValue(*it);
    if (!value) return std::nullopt;
    *target = *value;
  }
  // The byte range alone is not enough: the type must also be one the write gate accepts.
  if (!device::isWrittenBindingType(payload.type)) return std::nullopt;
  return payload;
}

// Matches on the key's own `index`, not its place in the list. If no key has that index, the list
// comes back unchanged.
std::vector<MouseKey> withBinding(std::vector<MouseKey> keys, int position, const std::string& keyName, int type,
                                  int code1, int code2, int code3) {
  for (auto& key : keys) {
    if (key.index != position) continue;
    key.keyName = keyName;
    key.type = type;
    key.code1 = code1;
    key.code2 = code2;
    key.code3 = code3;
  }
  return keys;
}

// With macro 2 deleted, a button bound to 2 returns to its factory binding, one bound to 3 now
// holds 2, and one bound to 1 stays as it is.
std::vector<MouseKey> bindingsAfterMacroDeleted(std::vector<MouseKey> keys, std::size_t deleted,
                                                const Translate& translate, const std::vector<MouseKey>& factory) {
  const auto removed = static_cast<std::int64_t>(deleted);
  for (auto& key : keys) {
    if (key.type != BindingType::Macro || !key.code1) continue;
    if (*key.code1 == removed) {
      // `keyValue` serves as the button's place in the factory list; a missing one becomes -1 and
      // so falls outside it.
      const auto own = key.keyValue.value_or(-1);
      // No button of the mouse has a position outside the factory list: it is left doing
      // nothing rather than naming whichever macro moves into the freed place.
      const bool known = own >= 0 && own < static_cast<std::int64_t>(factory.size());
      const MouseKey none = MouseKey::make(0, static_cast<int>(BindingType::MouseButton), 0, 0, 0, "forbidden");
      const auto& d = known ? factory[static_cast<std::size_t>(own)] : none;
      key.type = d.type;
      key.code1 = d.code1;
      key.code2 = d.code2;
      key.code3 = d.code3;
      key.keyName = translate(d.keyName.value_or(""));
    } else if (*key.code1 > removed) {
      key.code1 = *key.code1 - 1;
    }
  }
  return keys;
}

// Copies each bound macro's mode from the library into `code3`. A binding whose position is
// missing, negative or past the library's end keeps its `code3`, as does one whose macro has no
// mode.
std::vector<MouseKey> bindingsWithMacroModes(std::vector<MouseKey> keys, const std::vector<device::Macro>& library) {
  for (auto& key : keys) {
    if (key.type != BindingType::Macro || !key.code1 || *key.code1 < 0) continue;
    const auto position = static_cast<std::size_t>(*key.code1);
    if (position >= library.size()) continue;
    if (const auto& mode = library[position].type) key.code3 = *mode;
  }
  return keys;
}

}  // namespace kt::views
