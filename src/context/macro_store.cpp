/*
 * Keeps one product's macros in memory and, as JSON text, under one store key. initMacro has to
 * run before any edit, since it sets the product name the key is built from. Edits change a copy
 * of the list and hand it to replace, which writes the store, then swaps the list in memory, then
 * calls the change callback; if the write throws, the old list stays and no callback runs.
 */
#include "context/macro_store.h"

namespace kt::context {

const Json& emptyMacro() {
  static const Json macro = {{"name", ""}, {"type", 0}, {"actions", Json::array()}};
  return macro;
}

Json MacroStore::initMacro(const std::string& productName) {
  productName_ = productName;
  Json loaded;
  lastOutcome_ = loadStoredJson(store_, storageKey(), loaded);
  // This branch bypasses replace, so the key keeps what it held until a later edit is saved.
  if (lastOutcome_ != LoadOutcome::Stored) {
    macroList_ = Json::array();
    if (onChange_) onChange_();
    return Json::array();
  }
  replace(loaded);
  return loaded;
}

void MacroStore::replace(Json list) {
  // Unlike profiles, an empty library is written too: otherwise deleting the last macro
  // would leave it stored, and it would come back at the next load.
  if (list.is_array()) store_.set(storageKey(), list.dump());
  macroList_ = std::move(list);
  if (onChange_) onChange_();
}

void MacroStore::setMacroList(Json list) { replace(std::move(list)); }

void MacroStore::setMacroList(const std::function<Json(const Json&)>& rule) { replace(rule(macroList_)); }

void MacroStore::createMacro(const std::string& name) {
  Json list = macroList_;
  Json macro = emptyMacro();
  macro["name"] = name;
  list.push_back(std::move(macro));
  replace(std::move(list));
}

void MacroStore::changeMacroAction(std::size_t position, Json actions) {
  Json list = macroList_;
  // A position past the end throws std::out_of_range here, before anything is stored.
  list.at(position)["actions"] = std::move(actions);
  replace(std::move(list));
}

void MacroStore::changeMacroName(std::size_t position, const std::string& name) {
  Json list = macroList_;
  list.at(position)["name"] = name;
  replace(std::move(list));
}

Json MacroStore::changeMacroType(std::size_t position, int mode) {
  Json list = macroList_;
  list.at(position)["type"] = mode;
  // Passed by copy, because the list is also returned.
  replace(list);
  return list;
}

Json MacroStore::changeMacro(std::size_t position, Json macro) {
  Json list = macroList_;
  list.at(position) = std::move(macro);
  replace(list);
  return list;
}

bool MacroStore::checkName(const std::string& name) const {
  // value() throws on anything but an object, so other entries are skipped.
  for (const auto& macro : macroList_)
    if (macro.is_object() && macro.value("name", std::string{}) == name) return true;
  return false;
}

void MacroStore::deleteMacro(std::size_t position) {
  Json list = macroList_;
  list.at(position);  // refuses a position outside the list
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
  replace(std::move(list));
}

}  // namespace kt::context
