// Labels and typing through the system's layout files. The round trip types the keystrokes back
// through a keyboard state and the desktop's compose table, as a session would receive them.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

#include "keys/key_layout.h"

namespace kt::keys {
namespace {

// One layout's expected labels. Letters and digits follow key code order, so a string's position
// names the physical key, not the character: in de the last two letters are "Z Y" because KeyY
// prints Z.
struct LabelCase {
  const char* layout;
  // The labels of KeyA ... KeyZ, then of Digit1 ... Digit0, space separated.
  const char* letters;
  const char* digits;
  // web code -> label; "" for a key the layout leaves without a printable first level.
  std::vector<std::pair<std::string, std::string>> others;
};

// Joins the labels of count consecutive key codes with single spaces. A key without a label adds
// "-", so the later labels keep their places and a mismatch points at the right key.
std::string labelsOf(const KeyLayout& layout, int firstCode, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += ' ';
    out += layout.labelOf(firstCode + i).value_or("-");
  }
  return out;
}

TEST(KeyLayoutTest, EveryPaletteKeyHasTheLabelItsLayoutPrints) {
  const std::vector<LabelCase> cases = {
      {"us",
       "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z",
       "1 2 3 4 5 6 7 8 9 0",
       {{"Minus", "-"},
        {"Equal", "="},
        {"BracketLeft", "["},
        {"BracketRight", "]"},
        {"Backslash", "\\"},
        {"Semicolon", ";"},
        {"Quote", "'"},
        {"Backquote", "`"},
        {"Comma", ","},
        {"Period", "."},
        {"Slash", "/"}}},
      {"de",
       "A B C D E F G H I J K L M N O P Q R S T U V W X Z Y",
       "1 2 3 4 5 6 7 8 9 0",
       {{"Minus", "ß"},
        {"Equal", "´"},
        {"BracketLeft", "Ü"},
        {"BracketRight", "+"},
        {"Backslash", "#"},
        {"Semicolon", "Ö"},
        {"Quote", "Ä"},
        {"Backquote", "^"},
        {"Comma", ","},
        {"Period", "."},
        {"Slash", "-"}}},
      {"fr",
       "Q B C D E F G H I J K L , N O P A R S T U V Z X Y W",
       "& é \" ' ( - è _ ç à",
       {{"Minus", ")"},
        {"Equal", "="},
        {"BracketLeft", "^"},
        {"BracketRight", "$"},
        {"Backslash", "*"},
        {"Semicolon", "M"},
        {"Quote", "ù"},
        {"Backquote", "²"},
        {"Comma", ";"},
        {"Period", ":"},
        {"Slash", "!"}}},
      {"ru",
       "Ф И С В У А П Р Ш О Л Д Ь Т Щ З Й К Ы Е Г М Ц Ч Н Я",
       "1 2 3 4 5 6 7 8 9 0",
       {{"Minus", "-"},
        {"Equal", "="},
        {"BracketLeft", "Х"},
        {"BracketRight", "Ъ"},
        {"Backslash", "\\"},
        {"Semicolon", "Ж"},
        {"Quote", "Э"},
        {"Backquote", "Ё"},
        {"Comma", "Б"},
        {"Period", "Ю"},
        {"Slash", "."}}},
      {"jp",
       "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z",
       "1 2 3 4 5 6 7 8 9 0",
       {{"Minus", "-"},
        {"Equal", "^"},
        {"BracketLeft", "@"},
        {"BracketRight", "["},
        {"Backslash", "]"},
        {"Semicolon", ";"},
        {"Quote", ":"},
        {"Backquote", ""},
        {"Comma", ","},
        {"Period", "."},
        {"Slash", "/"},
        {"IntlRo", "\\"},
        {"IntlYen", "\\"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    const auto layout = KeyLayout::named(c.layout);
    // KeyA to KeyZ are the 26 codes 4 to 29, and Digit1 to Digit0 the ten codes 30 to 39, with 0
    // last.
    EXPECT_EQ(labelsOf(*layout, 4, 26), c.letters);
    EXPECT_EQ(labelsOf(*layout, 30, 10), c.digits);
    for (const auto& [webCode, label] : c.others) {
      // The range is taken from two calls, so typingKeys() must hand out the same container each
      // time. The init-capture is there because C++17 does not let a lambda capture a structured
      // binding directly.
      const auto key = std::find_if(typingKeys().begin(), typingKeys().end(),
                                    [&code = webCode](const TypingKey& k) { return k.webCode == code; });
      // Must stop the test here, since the next check dereferences the iterator.
      ASSERT_NE(key, typingKeys().end()) << webCode;
      // An absent label and "" compare equal, which is how the jp Backquote row says that its key
      // has no label.
      EXPECT_EQ(layout->labelOf(key->keyCode).value_or(""), label) << webCode;
    }
    EXPECT_FALSE(layout->labelOf(44)) << "the space bar keeps its name";
    EXPECT_FALSE(layout->labelOf(40)) << "Enter is no typing key";
  }
}

// "zz" has the same shape as "us", two lower-case letters, so shape alone cannot refuse it. The
// others fail by being empty, holding a path, using capitals or leaving the variant's bracket
// open.
TEST(KeyLayoutTest, NamesThatAreNoLayoutAreRefusedBeforeTheFilesAreRead) {
  for (const char* name : {"", "../us", "us/../../etc", "DE", "de(", "zz"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(KeyLayout::named(name), KeyLayoutError);
  }
  EXPECT_TRUE(isLayoutName("de(nodeadkeys)"));
  EXPECT_EQ(KeyLayout::named("de(nodeadkeys)")->labelOf(46), "´") << "the accent types itself there";
}

// Types the keystrokes through a keyboard state of the layout and the compose table, as the
// desktop does with the events the mouse sends.
std::string typeBack(const std::string& layoutName, const std::vector<Keystroke>& strokes) {
  // The flag makes xkbcommon ignore the XKB_DEFAULT_* environment variables, so the keymap depends
  // on the names given below and not on the machine's settings.
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  const xkb_rule_names names{"evdev", "pc105", layoutName.c_str(), "", ""};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  xkb_state* state = xkb_state_new(keymap);
  xkb_compose_table* table = xkb_compose_table_new_from_locale(context, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
  xkb_compose_state* compose = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
  // Maps the key codes of the keystrokes to XKB keycodes, which are the evdev codes plus 8. The
  // two modifiers are entered by hand; the loop below adds the typing keys.
  std::map<int, xkb_keycode_t> evdev = {{225, 42 + 8}, {230, 100 + 8}};  // left Shift, right Alt
  for (const auto& key : typingKeys()) evdev[key.keyCode] = key.evdevCode + 8;
  std::string text;
  for (const auto& stroke : strokes) {
    if (stroke.shift) xkb_state_update_key(state, evdev.at(225), XKB_KEY_DOWN);
    if (stroke.altGr) xkb_state_update_key(state, evdev.at(230), XKB_KEY_DOWN);
    // The symbol is read after the modifiers go down and before the key's own press is fed in, so
    // it reflects the modifiers held at that moment.
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, evdev.at(stroke.keyCode));
    xkb_state_update_key(state, evdev.at(stroke.keyCode), XKB_KEY_DOWN);
    xkb_state_update_key(state, evdev.at(stroke.keyCode), XKB_KEY_UP);
    // The modifiers are released after each stroke, so the next one starts with none held and gets
    // only those it asks for.
    if (stroke.altGr) xkb_state_update_key(state, evdev.at(230), XKB_KEY_UP);
    if (stroke.shift) xkb_state_update_key(state, evdev.at(225), XKB_KEY_UP);
    // Modifier presses are not fed to the compose state; it sees one symbol per stroke.
    xkb_compose_state_feed(compose, sym);
    char buffer[16] = {};
    // A dead key leaves the state composing and adds no text yet; continue goes on to the next
    // stroke. With de, the acute on 46 gives COMPOSING and E on 8 then gives COMPOSED, which
    // yields "é". In other states the symbol's own text is used. The reset lets the next stroke
    // start a fresh sequence.
    switch (xkb_compose_state_get_status(compose)) {
      case XKB_COMPOSE_COMPOSING: continue;
      case XKB_COMPOSE_COMPOSED:
        xkb_compose_state_get_utf8(compose, buffer, sizeof buffer);
        xkb_compose_state_reset(compose);
        break;
      default: xkb_keysym_to_utf8(sym, buffer, sizeof buffer); xkb_compose_state_reset(compose);
    }
    text += buffer;
  }
  xkb_compose_state_unref(compose);
  xkb_compose_table_unref(table);
  xkb_state_unref(state);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return text;
}

// Checks typingOf by its effect: the strokes may differ between layouts as long as they produce
// the same text. The us layout has no keys for "ü", so there the whole text is refused and no
// partial list comes back.
TEST(KeyLayoutTest, TextBecomesKeystrokesThatTypeItBack) {
  const std::string text = "Grüße @ é";
  for (const char* name : {"de", "fr", "us"}) {
    SCOPED_TRACE(name);
    const auto layout = KeyLayout::named(name);
    if (std::string(name) == "us") {
      EXPECT_THROW(layout->typingOf(text), UntypeableCharacter);
      continue;
    }
    const auto strokes = layout->typingOf(text);
    EXPECT_EQ(typeBack(name, strokes), text);
  }
  // Under de, "@" is AltGr+Q and "é" the acute dead key before E; under fr "é" has its own key.
  const auto de = KeyLayout::named("de")->typingOf("@é");
  // The fields are key code, Shift, AltGr. "@" is one stroke, but "é" takes two, so the list can
  // be longer than the text: two characters give three strokes.
  EXPECT_EQ(de, (std::vector<Keystroke>{{20, false, true}, {46, false, false}, {8, false, false}}));
  // 31 is Digit2, whose unshifted character in fr is "é", so neither a dead key nor a modifier is
  // needed.
  EXPECT_EQ(KeyLayout::named("fr")->typingOf("é"), (std::vector<Keystroke>{{31, false, false}}));
  EXPECT_EQ(KeyLayout::named("us")->typingOf("A!"), (std::vector<Keystroke>{{4, true, false}, {30, true, false}}));
}

TEST(KeyLayoutTest, TheCharacterALayoutCannotTypeIsNamed) {
  try {
    // "ok " can be typed, so the error must name the first character that cannot. It carries the
    // whole UTF-8 character, not its first byte.
    KeyLayout::named("de")->typingOf("ok 日本");
    FAIL() << "typed";
  } catch (const UntypeableCharacter& e) { EXPECT_EQ(e.character, "日"); }
  // Latin letters are refused under ru; they are not typed by the keys that carry them in the us
  // layout.
  EXPECT_THROW(KeyLayout::named("ru")->typingOf("abc"), UntypeableCharacter);
  // 0xC3 opens a two-byte sequence that ends here without its second byte, and 0xFF below occurs
  // nowhere in UTF-8. Both are errors of the input, not characters a layout lacks.
  EXPECT_THROW(KeyLayout::named("us")->typingOf(std::string("a\xC3", 2)), KeyLayoutError) << "cut UTF-8";
  EXPECT_THROW(KeyLayout::named("us")->typingOf("\xFF"), KeyLayoutError);
}

TEST(KeyLayoutTest, APageMapRelabelsTheKeysItNamesAndKeepsTheRest) {
  // Labels are upper-cased beyond ASCII too: "й" on KeyQ, code 20, becomes "Й". KeyA is not in the
  // map and keeps its US label, and the entry for Space gives that key no label.
  const auto page = KeyLayout::fromPageMap({{"KeyY", "z"}, {"KeyQ", "й"}, {"Minus", "ab"}, {"Space", " "}});
  EXPECT_EQ(page->labelOf(28), "Z");
  EXPECT_EQ(page->labelOf(20), "Й");
  EXPECT_EQ(page->labelOf(45), "-") << "one character or the US label";
  EXPECT_FALSE(page->labelOf(44));
  EXPECT_EQ(page->labelOf(4), "A");
}

}  // namespace
}  // namespace kt::keys
