// Macro events and macros built in one line, for tests of the macro image and its transfer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/macro_records.h"

namespace kt::testing {

inline device::MacroAction keyAction(const char* webCode, const char* action) {
  device::MacroAction a;
  a.type = 1;
  a.webCode = std::string(webCode);
  a.action = action;
  return a;
}

inline device::MacroAction mouseAction(device::MacroWebCode webCode, const char* action) {
  device::MacroAction a;
  a.type = 3;
  a.webCode = std::move(webCode);
  a.action = action;
  return a;
}

inline device::MacroAction delayAction(std::optional<std::int64_t> ms) {
  device::MacroAction a;
  a.type = 2;
  a.delay = ms;
  a.action = "";
  return a;
}

inline device::Macro macroOf(std::vector<device::MacroAction> actions, std::string name = "m") {
  device::Macro m;
  m.name = std::move(name);
  m.type = 0;
  m.actions = std::move(actions);
  return m;
}

}  // namespace kt::testing
