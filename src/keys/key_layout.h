// Keys as a keyboard layout ("us", "de", "fr", ...) has them: the label each typing key of the
// palette prints, and the keystrokes that type a text. The mouse keeps key codes; only what the
// user reads, and how a text becomes key events, follow the layout.
#pragma once

#include <memory>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kt::keys {

struct KeyLayoutError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One keystroke: a key code (keyboard usage) with the modifiers held around it.
struct Keystroke {
  int keyCode = 0;
  bool shift = false;
  bool altGr = false;  // the right Alt, which the layouts use as their third level
  bool operator==(const Keystroke&) const = default;
};

// A character the layout cannot type, found in `typingOf`.
struct UntypeableCharacter : KeyLayoutError {
  UntypeableCharacter(std::string character, std::string layout);
  std::string character;  // as UTF-8
};

// A layout name: lower-case letters, optionally a variant in parentheses ("de(nodeadkeys)").
// Anything else never reaches the layout files.
bool isLayoutName(std::string_view name);

// The layouts the program offers by name (the Others tab, `keys --layout`), "us" first. The
// Windows build has no layout files and offers "us" alone.
const std::vector<std::string>& offeredLayouts();

class KeyLayout {
 public:
  // The layout of this name, read once per process. Throws KeyLayoutError for a name that is
  // not a layout (or, on Windows, any layout but "us").
  static std::shared_ptr<const KeyLayout> named(std::string_view name);
  static std::shared_ptr<const KeyLayout> us() { return named("us"); }

  // A layout whose labels a page reported (web code -> the text its key types); keys it does
  // not name keep the US labels, and it types as US does.
  static std::shared_ptr<const KeyLayout> fromPageMap(const std::map<std::string, std::string>& labels);

  const std::string& name() const { return name_; }

  // The label of a typing key (letters, digits, punctuation) by key code: what its first level
  // types, a letter in upper case ("Z" for the code of KeyY under "de"). Nothing for the other
  // keys, which keep their names whatever the layout.
  std::optional<std::string> labelOf(int keyCode) const;

  // The keystrokes that type `text` (UTF-8), one or two per character (a dead key first where
  // the layout composes the character). Throws UntypeableCharacter for the first character the
  // layout cannot type, or KeyLayoutError for text that is not UTF-8.
  std::vector<Keystroke> typingOf(std::string_view text) const;

  // Filled by the platform part that reads the layout.
  struct Tables {
    std::map<int, std::string> labels;
    std::map<char32_t, std::vector<Keystroke>> typing;
  };
  KeyLayout(std::string name, Tables tables) : name_(std::move(name)), tables_(std::move(tables)) {}

 private:
  std::string name_;
  Tables tables_;
};

// The typing keys: the web code of each with the key code it maps to, in palette order.
struct TypingKey {
  std::string_view webCode;
  int keyCode;
  int evdevCode;  // the kernel's number of the key, which layout files are written against
};
const std::vector<TypingKey>& typingKeys();

// A character as UTF-8, and its upper case (Latin and Cyrillic letters; others as they are).
std::string characterText(char32_t c);
char32_t upperCase(char32_t c);

// The platform part: the tables of a layout name. Throws KeyLayoutError.
KeyLayout::Tables readLayoutTables(const std::string& name);

}  // namespace kt::keys
