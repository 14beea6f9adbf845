// The function tables shipped under resources/: "newKeyInfos.json" (the assignment view's
// palettes and the first naming steps) and "keys.json" (the naming rule's fallback list).
// Fields the program never reads (section and row `lang`, group `type` and `show`, the
// mnemonic `code`) are not kept.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kt::keys {

// The translation function of the active language (key -> text, the key itself when missing).
using Translate = std::function<std::string(std::string_view key)>;

struct KeyRow {
  std::string name;  // a text key or a literal, depending on the section
  int type = 0;
  int code1 = 0;
  int code2 = 0;
  int code3 = 0;
  std::string desc;  // `Other`: a text key or empty; `Keyboard`: a description no view shows
  std::string lang;  // keys.json: the text key of the row's label

  bool hasBinding(int t, int c1, int c2, int c3) const {
    return type == t && code1 == c1 && code2 == c2 && code3 == c3;
  }
};

struct KeyGroup {
  std::string name;  // text key of the heading (`Windows` has none and shows as written)
  std::string lang;  // keys.json: text key of the group's label
  std::vector<KeyRow> keycodes;
};

struct NewKeyInfos {
  std::vector<KeyGroup> systemKey;
  std::vector<KeyGroup> keyboard;  // the `Keyboard` section
  std::vector<KeyGroup> other;     // the `Other` section
};

struct KeyTableError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parse the two documents. Numbers may also be written as numeric texts ("16"). Throw
// KeyTableError naming what is wrong when the document does not have the expected shape.
NewKeyInfos parseNewKeyInfos(std::string_view document);
std::vector<KeyGroup> parseKeysJson(std::string_view document);

// The embedded tables, read once and shared. Throw KeyTableError when the file is missing or
// malformed (a broken build, since the files are compiled in).
const NewKeyInfos& newKeyInfos();
const std::vector<KeyGroup>& keysJsonGroups();

// Every row of keys.json (group "mouse", then "media", in file order) with `name` replaced by
// the translation of its `lang` (a row without `lang` keeps its name): the first argument of
// `bindingName`, in the language of `translate`.
std::vector<KeyRow> systemFunctionList(const Translate& translate);

}  // namespace kt::keys
