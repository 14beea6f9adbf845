// The macro library of one product, kept in the key-value store under "macro_" + product
// name. The mouse keeps only the macros' events; names, play modes and the editable event
// lists live here. Macros are typed records that keep the JSON they were read from (member
// order, members this version does not know).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "context/profile_store.h"
#include "records/macro_records.h"

namespace kt::context {

using device::Macro;
using device::MacroAction;
using MacroList = std::vector<Macro>;

class MacroStore {
 public:
  explicit MacroStore(KvStore& store) : store_(store) {}

  const MacroList& macroList() const { return macroList_; }
  const std::string& productName() const { return productName_; }
  std::string storageKey() const { return keyFor(productName_); }
  static std::string keyFor(const std::string& productName) { return "macro_" + productName; }
  // Every later write of the library goes to this key too (a product name sharing it); empty:
  // none.
  void setMirrorKey(std::string key) { mirrorKey_ = std::move(key); }

  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // Loads the product's library. A product without one (or with a damaged one) starts from
  // an empty library; the previous product's macros are never carried over.
  const MacroList& initMacro(const std::string& productName);
  LoadOutcome lastLoadOutcome() const { return lastOutcome_; }
  // A stored library longer than the mouse's 32 macros: the last load kept the first 32 and
  // set the others aside, as written, under `key` (macro_<product>.beyond32); the caller tells
  // the user. `count` 0: nothing was set aside.
  struct SetAside {
    std::string key;
    std::size_t count = 0;
  };
  const SetAside& lastSetAside() const { return setAside_; }

  void setMacroList(MacroList list);
  // A new macro named `name`: mode 0, no events.
  void createMacro(const std::string& name);
  void changeMacroAction(std::size_t position, std::vector<MacroAction> actions);
  void changeMacroName(std::size_t position, const std::string& name);
  void changeMacroType(std::size_t position, int mode);
  void changeMacro(std::size_t position, Macro macro);
  // Case-sensitive.
  bool checkName(const std::string& name) const { return positionOf(name).has_value(); }
  // The first macro named `name` (case-sensitive).
  std::optional<std::size_t> positionOf(const std::string& name) const;
  void deleteMacro(std::size_t position);

 private:
  void replace(MacroList list);

  KvStore& store_;
  std::string productName_;
  std::string mirrorKey_;
  MacroList macroList_;
  LoadOutcome lastOutcome_ = LoadOutcome::Missing;
  SetAside setAside_;
  std::function<void()> onChange_;
};

}  // namespace kt::context
