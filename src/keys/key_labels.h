// Short key labels (`KeyLabels`), as the macro editor shows them on key events.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt::keys {

struct KeyLabel {
  std::string keyCode;  // key code name, "KC_A"
  std::string label;    // "A"
};

// Every labelled key code, in key code table order. F14 to F24 and KC_JYEN have no label.
const std::vector<KeyLabel>& keyLabels();

// The label of a key code name, or nothing.
std::optional<std::string_view> keyLabelOf(std::string_view keyCodeName);

// The label of the key code with this number (a keyboard usage, except 168 to 170 for the
// volume keys), or nothing.
std::optional<std::string_view> labelOfKeyCode(int keyCode);

// The label of the key code a web code maps to; empty when the web code is unknown, empty, or
// its key has no label.
std::string labelOfWebCode(std::string_view webCode);

}  // namespace kt::keys
