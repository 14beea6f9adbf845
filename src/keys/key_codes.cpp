/*
 * Translates between key code numbers, their "KC_" names and the web codes of keyboard events. Two
 * ordered tables are built once on first use, and hash indexes made from them answer the exact
 * lookups. The reverse search from number to web code scans the table instead, because there the
 * row order decides between several matches. Names are held as views into string literals or into
 * the shared name storage, so that storage must only grow.
 */
#include "keys/key_codes.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace kt::keys {

namespace {

using KeyCodeRows = std::vector<std::pair<std::string_view, int>>;
using WebCodeRows = std::vector<std::pair<std::string_view, std::string_view>>;

// Storage for generated names ("KC_A", "KeyA", ...) so the tables can hand out string_views
// that live as long as the program. A deque never moves its elements, so short strings held
// inline stay where the views point.
std::deque<std::string>& nameStorage() {
  static std::deque<std::string> storage;
  return storage;
}

// Takes ownership of the text and returns a view of the stored copy. Equal texts are stored again,
// as both builders make "KC_A"; this does no harm since views compare by content.
std::string_view keep(std::string text) {
  auto& storage = nameStorage();
  storage.push_back(std::move(text));
  return storage.back();
}

KeyCodeRows buildKeyCodes() {
  KeyCodeRows rows;
  // Letters run from KC_A = 4 to KC_Z = 29.
  for (int i = 0; i < 26; ++i) rows.emplace_back(keep("KC_" + std::string(1, char('A' + i))), 4 + i);
  // Digits start at 1, not 0: KC_1 = 30 up to KC_9 = 38, and KC_0 follows as 39.
  for (int i = 1; i <= 9; ++i) rows.emplace_back(keep("KC_" + std::to_string(i)), 29 + i);
  rows.emplace_back("KC_0", 39);
  const KeyCodeRows block1 = {
      {"KC_ENT", 40}, {"KC_ESC", 41},  {"KC_BSPC", 42}, {"KC_TAB", 43},  {"KC_SPC", 44},  {"KC_MINS", 45},
      {"KC_EQL", 46}, {"KC_LBRC", 47}, {"KC_RBRC", 48}, {"KC_BSLS", 49}, {"KC_SCLN", 51}, {"KC_QUOT", 52},
      {"KC_GRV", 53}, {"KC_COMM", 54}, {"KC_DOT", 55},  {"KC_SLSH", 56}, {"KC_CAPS", 57},
  };
  rows.insert(rows.end(), block1.begin(), block1.end());
  // KC_F1 = 58 up to KC_F12 = 69. The later function keys are not contiguous with these and get
  // their own loop.
  for (int i = 1; i <= 12; ++i) rows.emplace_back(keep("KC_F" + std::to_string(i)), 57 + i);
  const KeyCodeRows block2 = {
      {"KC_PSCR", 70}, {"KC_SLCK", 71}, {"KC_PAUS", 72}, {"KC_INS", 73},  {"KC_HOME", 74},
      {"KC_PGUP", 75}, {"KC_DEL", 76},  {"KC_END", 77},  {"KC_PGDN", 78}, {"KC_RGHT", 79},
      {"KC_LEFT", 80}, {"KC_DOWN", 81}, {"KC_UP", 82},   {"KC_NLCK", 83}, {"KC_PSLS", 84},
      {"KC_PAST", 85}, {"KC_PMNS", 86}, {"KC_PPLS", 87}, {"KC_PENT", 88},
  };
  rows.insert(rows.end(), block2.begin(), block2.end());
  // KC_P1 = 89 up to KC_P9 = 97; as with the digit row, zero comes after nine.
  for (int i = 1; i <= 9; ++i) rows.emplace_back(keep("KC_P" + std::to_string(i)), 88 + i);
  // The numbers have gaps, here 100 and 102, for which keyCodeName gives none.
  const KeyCodeRows block3 = {{"KC_P0", 98}, {"KC_PDOT", 99}, {"KC_APP", 101}, {"KC_PEQL", 103}};
  rows.insert(rows.end(), block3.begin(), block3.end());
  // KC_F13 = 104 up to KC_F24 = 115.
  for (int i = 13; i <= 24; ++i) rows.emplace_back(keep("KC_F" + std::to_string(i)), 91 + i);
  // The last eight rows are the modifiers: 224 to 227 for the left side and 228 to 231 for the
  // right, both in the order CTL, SFT, ALT, GUI.
  const KeyCodeRows block4 = {
      {"KC_HELP", 117}, {"KC_RO", 135},   {"KC_JYEN", 137}, {"KC_MUTE", 168}, {"KC_VOLU", 169},
      {"KC_VOLD", 170}, {"KC_LCTL", 224}, {"KC_LSFT", 225}, {"KC_LALT", 226}, {"KC_LGUI", 227},
      {"KC_RCTL", 228}, {"KC_RSFT", 229}, {"KC_RALT", 230}, {"KC_RGUI", 231},
  };
  rows.insert(rows.end(), block4.begin(), block4.end());
  return rows;
}

// The names on the right must be spelled exactly as in buildKeyCodes, since keyCodeOfWebCode looks
// them up there. A name without a row in that table would give a web code with a name but no
// number.
WebCodeRows buildWebCodeKeys() {
  WebCodeRows rows;
  for (int i = 0; i <= 9; ++i) rows.emplace_back(keep("Digit" + std::to_string(i)), keep("KC_" + std::to_string(i)));
  for (int i = 0; i < 26; ++i) {
    const std::string letter(1, char('A' + i));
    rows.emplace_back(keep("Key" + letter), keep("KC_" + letter));
  }
  for (int i = 1; i <= 24; ++i) rows.emplace_back(keep("F" + std::to_string(i)), keep("KC_F" + std::to_string(i)));
  for (int i = 0; i <= 9; ++i) rows.emplace_back(keep("Numpad" + std::to_string(i)), keep("KC_P" + std::to_string(i)));
  // Some keys have two web codes: Comma and NumpadComma, MetaLeft and OSLeft, MetaRight and
  // OSRight. The row that comes first is the one webCodeOfKeyCode returns, so 227 gives
  // "MetaLeft"; reordering these rows changes that answer.
  const WebCodeRows rest = {
      {"Comma", "KC_COMM"},
      {"Period", "KC_DOT"},
      {"Semicolon", "KC_SCLN"},
      {"Quote", "KC_QUOT"},
      {"BracketLeft", "KC_LBRC"},
      {"BracketRight", "KC_RBRC"},
      {"Backspace", "KC_BSPC"},
      {"Backquote", "KC_GRV"},
      {"Slash", "KC_SLSH"},
      {"Backslash", "KC_BSLS"},
      {"Minus", "KC_MINS"},
      {"Equal", "KC_EQL"},
      {"IntlRo", "KC_RO"},
      {"IntlYen", "KC_JYEN"},
      {"AltLeft", "KC_LALT"},
      {"AltRight", "KC_RALT"},
      {"CapsLock", "KC_CAPS"},
      {"ControlLeft", "KC_LCTL"},
      {"ControlRight", "KC_RCTL"},
      {"MetaLeft", "KC_LGUI"},
      {"OSLeft", "KC_LGUI"},
      {"MetaRight", "KC_RGUI"},
      {"OSRight", "KC_RGUI"},
      {"ShiftLeft", "KC_LSFT"},
      {"ShiftRight", "KC_RSFT"},
      {"ContextMenu", "KC_APP"},
      {"Enter", "KC_ENT"},
      {"Space", "KC_SPC"},
      {"Tab", "KC_TAB"},
      {"Delete", "KC_DEL"},
      {"End", "KC_END"},
      {"Help", "KC_HELP"},
      {"Home", "KC_HOME"},
      {"Insert", "KC_INS"},
      {"PageDown", "KC_PGDN"},
      {"PageUp", "KC_PGUP"},
      {"ArrowDown", "KC_DOWN"},
      {"ArrowLeft", "KC_LEFT"},
      {"ArrowRight", "KC_RGHT"},
      {"ArrowUp", "KC_UP"},
      {"Escape", "KC_ESC"},
      {"PrintScreen", "KC_PSCR"},
      {"ScrollLock", "KC_SLCK"},
      {"Pause", "KC_PAUS"},
      {"AudioVolumeUp", "KC_VOLU"},
      {"AudioVolumeDown", "KC_VOLD"},
      {"AudioVolumeMute", "KC_MUTE"},
      {"NumLock", "KC_NLCK"},
      {"NumpadAdd", "KC_PPLS"},
      {"NumpadComma", "KC_COMM"},
      {"NumpadDecimal", "KC_PDOT"},
      {"NumpadDivide", "KC_PSLS"},
      {"NumpadEnter", "KC_PENT"},
      {"NumpadEqual", "KC_PEQL"},
      {"NumpadMultiply", "KC_PAST"},
      {"NumpadSubtract", "KC_PMNS"},
  };
  rows.insert(rows.end(), rest.begin(), rest.end());
  return rows;
}

// The views in these maps are not copies; they point at the same characters as the table rows.
struct Indexes {
  std::unordered_map<std::string_view, int> codeByName;
  std::unordered_map<int, std::string_view> nameByCode;
  std::unordered_map<std::string_view, std::string_view> keyNameByWebCode;
};

// Builds all three maps together, so the first lookup of any kind also builds both tables. emplace
// keeps the first entry for a repeated key, so a number listed twice would keep its earlier name.
const Indexes& indexes() {
  static const Indexes built = [] {
    Indexes ix;
    for (const auto& [name, code] : keyCodeTable()) {
      ix.codeByName.emplace(name, code);
      ix.nameByCode.emplace(code, name);
    }
    for (const auto& [webCode, keyName] : webCodeKeys()) ix.keyNameByWebCode.emplace(webCode, keyName);
    return ix;
  }();
  return built;
}

}  // namespace

const std::vector<std::pair<std::string_view, int>>& keyCodeTable() {
  static const KeyCodeRows rows = buildKeyCodes();
  return rows;
}

const std::vector<std::pair<std::string_view, std::string_view>>& webCodeKeys() {
  static const WebCodeRows rows = [] {
    keyCodeTable();  // the generated names share one storage; build in a fixed order
    return buildWebCodeKeys();
  }();
  return rows;
}

std::optional<int> keyCodeByName(std::string_view name) {
  const auto& ix = indexes();
  if (auto it = ix.codeByName.find(name); it != ix.codeByName.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string_view> keyCodeName(int code) {
  const auto& ix = indexes();
  if (auto it = ix.nameByCode.find(code); it != ix.nameByCode.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string_view> keyCodeNameOfWebCode(std::string_view webCode) {
  const auto& ix = indexes();
  if (auto it = ix.keyNameByWebCode.find(webCode); it != ix.keyNameByWebCode.end()) return it->second;
  return std::nullopt;
}

// Goes through the rows in order and compares numbers, not names. A name without a number yields
// an empty optional, which equals no code. For 54 the scan stops at "Comma" before it gets to
// "NumpadComma".
std::optional<std::string_view> webCodeOfKeyCode(int code) {
  for (const auto& [webCode, name] : webCodeKeys())
    if (keyCodeByName(name) == code) return webCode;
  return std::nullopt;
}

// Works in two steps, "KeyA" to "KC_A" to 4, and gives none as soon as a step finds nothing.
std::optional<int> keyCodeOfWebCode(std::string_view webCode) {
  if (auto keyName = keyCodeNameOfWebCode(webCode)) return keyCodeByName(*keyName);
  return std::nullopt;
}

}  // namespace kt::keys
