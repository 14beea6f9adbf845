/*
 * Turns the four numbers of a binding into display text: exact rows of the palette tables are
 * tried first, then text is composed for keyboard and macro types, and the caller's system list
 * comes last. The shorter public overload only supplies the embedded tables and forwards to the
 * longer one. Nothing is cached, so each call scans the rows in order and returns a new string.
 */
#include "keys/binding_name.h"

#include "keys/key_labels.h"

namespace kt::keys {

namespace {

// The result points into `groups`, so it must be used while those vectors are alive and unchanged.
const KeyRow* findRow(const std::vector<KeyGroup>& groups, int type, int code1, int code2, int code3) {
  for (const auto& group : groups) {
    for (const auto& row : group.keycodes) {
      if (row.hasBinding(type, code1, code2, code3)) return &row;
    }
  }
  return nullptr;
}

// The name of a keyboard usage on its own: the short label where there is one ("A", "CTRL"),
// else the keyboard palette's name for it. Unknown usages get no name.
std::string keyNameOfUsage(const NewKeyInfos& tables, int usage) {
  // The label table wins over the palette, so the scan below serves codes without a label, such as
  // 137 (KC_JYEN).
  if (const auto label = labelOfKeyCode(usage)) return std::string(*label);
  for (const auto& group : tables.keyboard) {
    for (const auto& row : group.keycodes) {
      // code1 is not compared, so the first keyboard row with this code2 gives the name even if it
      // carries modifiers.
      if (row.type == static_cast<int>(BindingType::Keyboard) && row.code2 == usage) return row.name;
    }
  }
  return {};
}

std::string keyboardBindingName(const NewKeyInfos& tables, int code1, int code2) {
  std::string name;
  const auto append = [&name](std::string_view part) {
    if (part.empty()) return;
    if (!name.empty()) name += '+';
    name += part;
  };
  for (const auto modifier : modifierNames(code1)) append(modifier);
  // For example, code1 0x03 and code2 4 give "CTRL+SHIFT+A"; with code2 0 the modifiers stand
  // alone.
  if (code2 != 0) append(keyNameOfUsage(tables, code2));
  return name;
}

}  // namespace

std::vector<std::string_view> modifierNames(int code1) {
  std::vector<std::string_view> names;
  // Each mask joins the left and right bit of one modifier, so 0x11 still yields a single "CTRL".
  if (code1 & (0x01 | 0x10)) names.push_back("CTRL");
  if (code1 & (0x08 | 0x80)) names.push_back("WIN");
  if (code1 & (0x04 | 0x40)) names.push_back("ALT");
  if (code1 & (0x02 | 0x20)) names.push_back("SHIFT");
  return names;
}

std::string bindingName(const std::vector<KeyRow>& systemList, int type, int code1, int code2, int code3,
                        const Translate& translate, std::span<const std::string> macroNames) {
  return bindingName(newKeyInfos(), systemList, type, code1, code2, code3, translate, macroNames);
}

std::string bindingName(const NewKeyInfos& tables, const std::vector<KeyRow>& systemList, int type, int code1,
                        int code2, int code3, const Translate& translate, std::span<const std::string> macroNames) {
  if (const KeyRow* row = findRow(tables.systemKey, type, code1, code2, code3)) return translate(row->name);
  if (const KeyRow* row = findRow(tables.other, type, code1, code2, code3)) return translate(row->name);
  if (const KeyRow* row = findRow(tables.keyboard, type, code1, code2, code3)) return row->name;
  // Returns even when the composed text is empty, so a keyboard binding never reaches
  // `systemList`.
  if (type == static_cast<int>(BindingType::Keyboard)) return keyboardBindingName(tables, code1, code2);
  if (type == static_cast<int>(BindingType::Macro)) {
    // code1 counts from zero but the fallback text from one: with two names, code1 1 gives the
    // second name and code1 2 gives the numbered text ending in 3.
    if (code1 >= 0 && static_cast<std::size_t>(code1) < macroNames.size()) return macroNames[code1];
    return translate("530") + std::to_string(code1 + 1);
  }
  for (const auto& row : systemList) {
    if (row.hasBinding(type, code1, code2, code3)) return row.lang.empty() ? row.name : translate(row.lang);
  }
  return {};
}

}  // namespace kt::keys
