/*
 * Supplies the short key cap texts shown for key codes. One table, built on first use, pairs "KC_"
 * names with labels; numbers and web codes are first turned into such a name by key_codes and then
 * looked up here. A key can have a code but no label, such as KC_F14 or KC_JYEN. Labels are not
 * unique, so they cannot be turned back into a code.
 */
#include "keys/key_labels.h"

#include <algorithm>

#include "keys/key_codes.h"

namespace kt::keys {

namespace {

std::vector<KeyLabel> buildKeyLabels() {
  std::vector<KeyLabel> rows;
  const auto add = [&rows](std::string keyCode, std::string label) {
    rows.push_back({std::move(keyCode), std::move(label)});
  };
  for (char c = 'A'; c <= 'Z'; ++c) add(std::string("KC_") + c, std::string(1, c));
  // Digits carry their shifted symbol, as printed on the key cap.
  const char* const shifted = "!@#$%^&*(";
  // The symbols stand in digit order from 1, hence the i - 1: for 3 it picks '#' and gives "3 #".
  // Zero is added separately below.
  for (int i = 1; i <= 9; ++i) add("KC_" + std::to_string(i), std::to_string(i) + ' ' + shifted[i - 1]);
  add("KC_0", "0 )");
  add("KC_ENT", "ENTER");
  add("KC_ESC", "ESC");
  add("KC_BSPC", "BACKSPACE");
  add("KC_TAB", "TAB");
  add("KC_SPC", "SPACE");
  add("KC_MINS", "- _");
  add("KC_EQL", "= +");
  add("KC_LBRC", "[ {");
  add("KC_RBRC", "] }");
  add("KC_BSLS", "\\ |");
  add("KC_SCLN", "; :");
  add("KC_QUOT", "' \"");
  add("KC_GRV", "`");
  add("KC_COMM", ", <");
  add("KC_DOT", ". >");
  add("KC_SLSH", "/ ?");
  add("KC_CAPS", "CAPS");
  for (int i = 1; i <= 13; ++i) add("KC_F" + std::to_string(i), "F" + std::to_string(i));
  add("KC_PSCR", "PR");
  add("KC_SLCK", "SC");
  add("KC_PAUS", "PS");
  add("KC_INS", "INS");
  add("KC_HOME", "HOME");
  add("KC_PGUP", "PGUP");
  add("KC_DEL", "DEL");
  add("KC_END", "END");
  add("KC_PGDN", "PGDN");
  add("KC_RGHT", "→");
  add("KC_LEFT", "←");
  add("KC_DOWN", "↓");
  add("KC_UP", "↑");
  add("KC_NLCK", "N.Lck");
  add("KC_PSLS", "÷");
  add("KC_PAST", "×");
  add("KC_PMNS", "-");
  add("KC_PPLS", "+");
  add("KC_PENT", "N.Ent");
  for (int i = 1; i <= 9; ++i) add("KC_P" + std::to_string(i), "Num " + std::to_string(i));
  add("KC_P0", "Num 0");
  add("KC_PDOT", ".");
  add("KC_APP", "MENU");
  add("KC_PEQL", "=");
  add("KC_HELP", "Help");
  add("KC_RO", "/");
  add("KC_MUTE", "Mute");
  add("KC_VOLU", "Vol+");
  add("KC_VOLD", "Vol-");
  // Left and right modifiers look alike on purpose: bindings do not tell them apart either.
  for (const char* side : {"L", "R"}) {
    add(std::string("KC_") + side + "CTL", "CTRL");
    add(std::string("KC_") + side + "SFT", "SHIFT");
    add(std::string("KC_") + side + "ALT", "ALT");
    add(std::string("KC_") + side + "GUI", "WIN");
  }
  return rows;
}

}  // namespace

const std::vector<KeyLabel>& keyLabels() {
  static const std::vector<KeyLabel> rows = buildKeyLabels();
  return rows;
}

// Exact, case-sensitive search through the rows. The view points into the static table, which is
// not changed after it is built.
std::optional<std::string_view> keyLabelOf(std::string_view keyCodeName) {
  const auto& rows = keyLabels();
  const auto it =
      std::find_if(rows.begin(), rows.end(), [&](const KeyLabel& row) { return row.keyCode == keyCodeName; });
  if (it == rows.end()) return std::nullopt;
  return it->label;
}

// For example 225 becomes "KC_LSFT" and then "SHIFT". An unnamed number and a named key without a
// label both give none.
std::optional<std::string_view> labelOfKeyCode(int keyCode) {
  const auto name = keyCodeName(keyCode);
  return name ? keyLabelOf(*name) : std::nullopt;
}

// Returns its own copy, empty both for an unknown web code and for a known key without a label, so
// callers cannot tell the two apart.
std::string labelOfWebCode(std::string_view webCode) {
  const auto name = keyCodeNameOfWebCode(webCode);
  const auto label = name ? keyLabelOf(*name) : std::nullopt;
  return label ? std::string(*label) : std::string();
}

}  // namespace kt::keys
