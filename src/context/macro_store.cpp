#include "context/macro_store.h"

#include "base/records.h"
#include "protocol/macro_image.h"

namespace kt::context {

const MacroList& MacroStore::initMacro(const std::string& productName) {
  if (productName != productName_) mirrorKey_.clear();
  productName_ = productName;
  MacroList list;
  Json beyond;
  lastOutcome_ = loadStoredJson(store_, storageKey(), [&](Json j) {
    // Only what the mouse's table takes becomes records: a library of any length costs 32
    // macros of work from here on, and the rest is kept aside as it was written.
    if (j.size() > device::kMacroTableEntries) {
      const auto end = j.begin() + static_cast<std::ptrdiff_t>(device::kMacroTableEntries);
      beyond = Json(end, j.end());
      j.erase(end, j.end());
    }
    list = device::macroLibraryFromJson(j);
  });
  setAside_ = {};
  if (lastOutcome_ == LoadOutcome::Stored && beyond.is_array()) {
    std::string key = storageKey() + ".beyond32";
    for (int n = 2; store_.get(key); ++n) key = storageKey() + ".beyond32." + std::to_string(n);
    store_.set(key, beyond.dump());
    setAside_ = {key, beyond.size()};
  }
  if (lastOutcome_ == LoadOutcome::Missing) {
    macroList_.clear();
    if (onChange_) onChange_();
    return macroList_;
  }
  // A damaged library (kept aside already) is replaced by the empty one at once, so that the
  // next load neither finds it again nor keeps another copy of it.
  replace(std::move(list));
  return macroList_;
}

void MacroStore::replace(MacroList list) {
  // Unlike profiles, an empty library is written too: otherwise deleting the last macro
  // would leave it stored, and it would come back at the next load.
  const auto text = kt::recordJson(list).dump();
  store_.set(storageKey(), text);
  if (!mirrorKey_.empty()) store_.set(mirrorKey_, text);
  macroList_ = std::move(list);
  if (onChange_) onChange_();
}

void MacroStore::setMacroList(MacroList list) { replace(std::move(list)); }

void MacroStore::createMacro(const std::string& name) {
  auto list = macroList_;
  Macro macro;
  macro.name = name;
  macro.type = 0;
  list.push_back(std::move(macro));
  replace(std::move(list));
}

void MacroStore::changeMacroAction(std::size_t position, std::vector<MacroAction> actions) {
  auto list = macroList_;
  list.at(position).actions = std::move(actions);
  replace(std::move(list));
}

void MacroStore::changeMacroName(std::size_t position, const std::string& name) {
  auto list = macroList_;
  list.at(position).name = name;
  replace(std::move(list));
}

void MacroStore::changeMacroType(std::size_t position, int mode) {
  auto list = macroList_;
  list.at(position).type = mode;
  replace(std::move(list));
}

void MacroStore::changeMacro(std::size_t position, Macro macro) {
  auto list = macroList_;
  list.at(position) = std::move(macro);
  replace(std::move(list));
}

std::optional<std::size_t> MacroStore::positionOf(const std::string& name) const {
  for (std::size_t i = 0; i < macroList_.size(); ++i)
    if (macroList_[i].name == name) return i;
  return std::nullopt;
}

void MacroStore::deleteMacro(std::size_t position) {
  auto list = macroList_;
  list.at(position);  // refuses a position outside the list
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
  replace(std::move(list));
}

}  // namespace kt::context
