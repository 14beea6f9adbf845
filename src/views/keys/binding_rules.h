// The rules about button bindings that the assignment view and the macro library share:
// which binding is a button's factory one, what a dragged function carries, and how macro
// bindings follow the library when it changes. Pure functions over copies of the list.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys/key_layout.h"
#include "records/macro_records.h"
#include "records/mouse_records.h"

namespace kt::views {

using device::MouseKey;

// Binding types as the mouse reads them.
namespace BindingType {
inline constexpr int Keyboard = 16;
inline constexpr int MouseButton = 32;
inline constexpr int MouseFunction = 33;
inline constexpr int Multimedia = 48;
inline constexpr int Macro = 112;
inline constexpr int DpiStep = 240;
}  // namespace BindingType

// The library never holds more macros than the mouse's macro table has entries.
inline constexpr std::size_t kMaxMacros = 32;

// Products whose name contains "H8" use the second form of the assignment view: it knows the
// factory functions of positions 5 to 9 and draws no callout box for 6 and 7.
bool isVariantH8(std::string_view productName);

// True when `key` is the factory function of `position`: the model's (`factory`, its model
// file's bindings) for its buttons, the H8 form's own for its positions 5 to 9. Only the type
// and code1 (and code2 for positions 5 to 8 of the H8 form) are compared.
bool isDefaultBinding(int position, const MouseKey& key, bool variantH8, const std::vector<MouseKey>& factory);

// The name a keyboard binding shows under the user's layout ("CTRL+Z" for KeyY under "de"):
// its modifiers and the layout's label of its key. Nothing for other bindings and for keys the
// layout does not relabel and for the shortcuts the palettes name, which keep their names.
std::optional<std::string> keyboardLabel(const keys::KeyLayout& layout, int type, int code1, int code2);

// What a drag from a palette row or a macro row carries (JSON text under the drag format
// "keyCode").
struct KeyDragPayload {
  int type = 0;
  std::string keyName;
  int code1 = 0;
  int code2 = 0;
  int code3 = 0;
};

// The payload when `data` is one: an object with a text `keyName` (at most 256 bytes) and the
// four codes as whole numbers 0 to 255 (numeric texts too), of a type the application writes.
// Anything else is not a payload.
std::optional<KeyDragPayload> parseKeyDragPayload(const nlohmann::ordered_json& data);

// A copy of `keys` in which every record whose `index` is `position` has the new function;
// `index`, `keyValue` and `lang` stay.
std::vector<MouseKey> withBinding(std::vector<MouseKey> keys, int position, const std::string& keyName, int type,
                                  int code1, int code2, int code3);

using Translate = std::function<std::string(std::string_view key)>;

// The bindings after macro `deleted` left the library: bindings of that macro go back to their
// own button's factory function (`factory`, the model's, by `keyValue`, named in the language
// of `translate`), and bindings of later macros move down one position so that they still
// name the same macro.
std::vector<MouseKey> bindingsAfterMacroDeleted(std::vector<MouseKey> keys, std::size_t deleted,
                                                const Translate& translate, const std::vector<MouseKey>& factory);

// The bindings with every macro binding's play mode (`code3`) taken from the library, for
// bindings whose macro position is inside the library.
std::vector<MouseKey> bindingsWithMacroModes(std::vector<MouseKey> keys, const std::vector<device::Macro>& library);

}  // namespace kt::views
