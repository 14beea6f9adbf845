// Layouts from the system's layout files, compiled by libxkbcommon as a desktop session would.
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

#include "keys/key_layout.h"

namespace kt::keys {

namespace {

template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Context = std::unique_ptr<xkb_context, Freer<xkb_context, xkb_context_unref>>;
using Keymap = std::unique_ptr<xkb_keymap, Freer<xkb_keymap, xkb_keymap_unref>>;
using ComposeTable = std::unique_ptr<xkb_compose_table, Freer<xkb_compose_table, xkb_compose_table_unref>>;
using ComposeState = std::unique_ptr<xkb_compose_state, Freer<xkb_compose_state, xkb_compose_state_unref>>;

// The evdev keycode of a key in xkb's numbering.
constexpr xkb_keycode_t kEvdevOffset = 8;

bool isDead(xkb_keysym_t sym) { return sym >= XKB_KEY_dead_grave && sym <= XKB_KEY_dead_longsolidusoverlay; }

// What a key cap shows for the common dead keys: the accent standing alone.
char32_t deadKeyMark(xkb_keysym_t sym) {
  switch (sym) {
    case XKB_KEY_dead_grave: return U'`';
    case XKB_KEY_dead_acute: return U'\u00B4';
    case XKB_KEY_dead_circumflex: return U'^';
    case XKB_KEY_dead_tilde: return U'~';
    case XKB_KEY_dead_diaeresis: return U'\u00A8';
    case XKB_KEY_dead_abovering: return U'\u00B0';
    case XKB_KEY_dead_cedilla: return U'\u00B8';
    case XKB_KEY_dead_caron: return U'\u02C7';
    case XKB_KEY_dead_macron: return U'\u00AF';
    default: return 0;
  }
}

// A printable character, or 0.
char32_t printable(xkb_keysym_t sym) {
  const char32_t c = xkb_keysym_to_utf32(sym);
  return c >= 0x20 && c != 0x7F ? c : 0;
}

// A key cap shows a letter in upper case: a key whose second level is the first one's capital
// is a letter key ("É" is not on the French digit key, which types "é" and "2").
xkb_keysym_t capOf(xkb_keymap* keymap, xkb_keycode_t code, xkb_keysym_t first) {
  const xkb_keysym_t* second = nullptr;
  const xkb_keysym_t upper = xkb_keysym_to_upper(first);
  if (upper != first && xkb_keymap_key_get_syms_by_level(keymap, code, 0, 1, &second) == 1 && second[0] == upper)
    return upper;
  return first;
}

struct Candidate {
  xkb_keysym_t sym;
  Keystroke stroke;
  int cost;  // modifiers held
};

}  // namespace

const std::vector<std::string>& offeredLayouts() {
  static const std::vector<std::string> names = {"us", "gb", "de", "fr", "es", "it", "pt", "se", "ru", "jp"};
  return names;
}

KeyLayout::Tables readLayoutTables(const std::string& name) {
  const auto open = name.find('(');
  const std::string layout = name.substr(0, open);
  const std::string variant = open == std::string::npos ? "" : name.substr(open + 1, name.size() - open - 2);
  // The caller's XKB_DEFAULT_* variables must not change what a name means.
  Context context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (!context) throw KeyLayoutError("the keyboard layouts cannot be read");
  xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
  const xkb_rule_names names{"evdev", "pc105", layout.c_str(), variant.c_str(), ""};
  Keymap keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) throw KeyLayoutError("there is no keyboard layout \"" + name + "\"");

  const auto modBit = [&](const char* modName) -> xkb_mod_mask_t {
    const auto index = xkb_keymap_mod_get_index(keymap.get(), modName);
    return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t{1} << index;
  };
  const xkb_mod_mask_t shift = modBit(XKB_MOD_NAME_SHIFT);
  const xkb_mod_mask_t levelThree = modBit("Mod5") | modBit("LevelThree");

  KeyLayout::Tables tables;
  std::map<char32_t, Candidate> direct;
  std::vector<Candidate> dead;
  for (const auto& key : typingKeys()) {
    const xkb_keycode_t code = key.evdevCode + kEvdevOffset;
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap.get(), code, 0);
    for (xkb_level_index_t level = 0; level < levels; ++level) {
      const xkb_keysym_t* syms = nullptr;
      if (xkb_keymap_key_get_syms_by_level(keymap.get(), code, 0, level, &syms) != 1) continue;
      const xkb_keysym_t sym = syms[0];
      if (level == 0 && key.keyCode != 44) {
        const char32_t shown = isDead(sym) ? deadKeyMark(sym) : printable(capOf(keymap.get(), code, sym));
        if (shown) tables.labels[key.keyCode] = characterText(shown);
      }
      // The fewest modifiers that reach this level, Shift and the third-level key alone.
      xkb_mod_mask_t masks[16];
      const auto count = xkb_keymap_key_get_mods_for_level(keymap.get(), code, 0, level, masks, 16);
      std::optional<Candidate> best;
      for (std::size_t m = 0; m < count; ++m) {
        if (masks[m] & ~(shift | levelThree)) continue;
        const Keystroke stroke{key.keyCode, (masks[m] & shift) != 0, (masks[m] & levelThree) != 0};
        const int cost = int(stroke.shift) + int(stroke.altGr);
        if (!best || cost < best->cost) best = Candidate{sym, stroke, cost};
      }
      if (!best) continue;
      if (isDead(sym)) {
        dead.push_back(*best);
      } else if (const char32_t c = printable(sym)) {
        auto [it, added] = direct.emplace(c, *best);
        if (!added && best->cost < it->second.cost) it->second = *best;
      }
    }
  }
  for (const auto& [c, candidate] : direct) tables.typing[c] = {candidate.stroke};

  // A character without a key of its own may come from a dead key and a base key, as the
  // desktop composes them.
  ComposeTable compose(xkb_compose_table_new_from_locale(context.get(), "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS));
  if (!compose) return tables;
  ComposeState state(xkb_compose_state_new(compose.get(), XKB_COMPOSE_STATE_NO_FLAGS));
  std::map<char32_t, int> composedCost;
  for (const auto& accent : dead)
    for (const auto& [base, candidate] : direct) {
      xkb_compose_state_reset(state.get());
      xkb_compose_state_feed(state.get(), accent.sym);
      xkb_compose_state_feed(state.get(), candidate.sym);
      if (xkb_compose_state_get_status(state.get()) != XKB_COMPOSE_COMPOSED) continue;
      const xkb_keysym_t result = xkb_compose_state_get_one_sym(state.get());
      const char32_t c = result == XKB_KEY_NoSymbol ? 0 : printable(result);
      if (!c || direct.count(c)) continue;
      const int cost = accent.cost + candidate.cost;
      if (auto it = composedCost.find(c); it != composedCost.end() && it->second <= cost) continue;
      composedCost[c] = cost;
      tables.typing[c] = {accent.stroke, candidate.stroke};
    }
  return tables;
}

}  // namespace kt::keys
