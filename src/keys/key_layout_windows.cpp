// Windows builds carry no layout files: the US layout, written out, is the only one.
#include "keys/key_layout.h"

namespace kt::keys {

const std::vector<std::string>& offeredLayouts() {
  static const std::vector<std::string> names = {"us"};
  return names;
}

KeyLayout::Tables readLayoutTables(const std::string& name) {
  if (name != "us") throw KeyLayoutError("there is no keyboard layout \"" + name + "\" in this build");
  // What each typing key types, without and with Shift, in the order of `typingKeys`; the two
  // keys of Japanese boards (the blanks before the space bar) type nothing here.
  static constexpr std::string_view plain = "abcdefghijklmnopqrstuvwxyz1234567890-=[]\\;'`,./   ";
  static constexpr std::string_view shifted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*()_+{}|:\"~<>?   ";
  KeyLayout::Tables tables;
  const auto& keys = typingKeys();
  for (std::size_t i = 0; i < keys.size() && i < plain.size(); ++i) {
    const int code = keys[i].keyCode;
    if (code == 135 || code == 137) continue;
    if (code != 44)
      tables.labels[code] = std::string(1, shifted[i] >= 'A' && shifted[i] <= 'Z' ? shifted[i] : plain[i]);
    tables.typing.emplace(static_cast<char32_t>(plain[i]), std::vector<Keystroke>{{code, false, false}});
    if (code != 44)
      tables.typing.emplace(static_cast<char32_t>(shifted[i]), std::vector<Keystroke>{{code, true, false}});
  }
  return tables;
}

}  // namespace kt::keys
