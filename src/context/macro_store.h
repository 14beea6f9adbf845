// The macro library of one product, kept in the key-value store under "macro_" + product
// name. The mouse keeps only the macros' events; names, play modes and the editable event
// lists live here. Macros are held in their stored JSON form (ordered).
#pragma once

#include <functional>
#include <string>

#include "context/profile_store.h"

namespace kt::context {

// A new macro before the user names it: name empty, mode 0, no events.
const Json& emptyMacro();

class MacroStore {
 public:
  explicit MacroStore(KvStore& store) : store_(store) {}

  const Json& macroList() const { return macroList_; }
  const std::string& productName() const { return productName_; }
  std::string storageKey() const { return "macro_" + productName_; }

  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // Loads the product's library. A product without one (or with a damaged one) starts from
  // an empty library; the previous product's macros are never carried over.
  Json initMacro(const std::string& productName);
  LoadOutcome lastLoadOutcome() const { return lastOutcome_; }

  void setMacroList(Json list);
  void setMacroList(const std::function<Json(const Json&)>& rule);
  void createMacro(const std::string& name);
  void changeMacroAction(std::size_t position, Json actions);
  void changeMacroName(std::size_t position, const std::string& name);
  Json changeMacroType(std::size_t position, int mode);
  Json changeMacro(std::size_t position, Json macro);
  // Case-sensitive.
  bool checkName(const std::string& name) const;
  void deleteMacro(std::size_t position);

 private:
  void replace(Json list);

  KvStore& store_;
  std::string productName_;
  Json macroList_ = Json::array();
  LoadOutcome lastOutcome_ = LoadOutcome::Missing;
  std::function<void()> onChange_;
};

}  // namespace kt::context
