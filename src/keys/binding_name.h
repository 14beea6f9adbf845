// Display names of the bindings read back from the mouse.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keys/key_tables.h"

namespace kt::keys {

// The binding types of a button's `type` byte.
enum class BindingType : int {
  Unset = 0,
  Keyboard = 16,
  MouseButton = 32,
  MouseFunction = 33,
  Multimedia = 48,
  Macro = 112,
  DpiStep = 240,
  Erased = 255,
};

// The modifiers of a keyboard binding's `code1` (the boot keyboard modifier byte), in the fixed
// order CTRL, WIN, ALT, SHIFT, each at most once; left and right are not told apart.
std::vector<std::string_view> modifierNames(int code1);

// The display name of the binding (type, code1, code2, code3). The first step that names it
// wins:
//   1. the first `systemKey` row with these four values: its translated name;
//   2. the first such `Other` row: its translated name;
//   3. the first such `Keyboard` row: its name as written;
//   4. type 16: the modifier names and, when code2 is not 0, the key's label (else its
//      `Keyboard` row name), joined with "+";
//   5. type 112: macroNames[code1] when the library holds a macro there, else the text of
//      "530" followed by code1 + 1 ("Macro3");
//   6. the first row of `systemList` with these values: the translation of its `lang`, or its
//      name when it has none;
//   7. the empty text.
// `systemList` is `systemFunctionList(translate)`. `tables` defaults to the embedded
// newKeyInfos.json (throws KeyTableError if that cannot be read).
std::string bindingName(const std::vector<KeyRow>& systemList, int type, int code1, int code2, int code3,
                        const Translate& translate, std::span<const std::string> macroNames = {});
std::string bindingName(const NewKeyInfos& tables, const std::vector<KeyRow>& systemList, int type, int code1,
                        int code2, int code3, const Translate& translate, std::span<const std::string> macroNames = {});

}  // namespace kt::keys
