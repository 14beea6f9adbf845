/*
 * Pins the order in which bindingName looks for a name for the four numbers of a binding: system
 * rows, other rows, keyboard rows, modifiers with a key label, macros by position, the system list
 * passed in, and at last an empty string. The caller's translation function decides the language
 * of the result. Most tests depend on rows of the shipped tables; the last one builds small tables
 * of its own to reach the fallbacks.
 */
#include "keys/binding_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/translator.h"

namespace kt::keys {
namespace {

// The two functions capture this, so a Languages object has to stay where it was made: those of a
// copy would still call the translators of the first object.
struct Languages {
  i18n::Translator en{"en_US"};
  i18n::Translator zh{"zh_CN"};
  Translate inEnglish = [this](std::string_view key) { return en.t(key); };
  Translate inChinese = [this](std::string_view key) { return zh.t(key); };
};

TEST(ModifierNames, FixedOrderLeftAndRightAlike) {
  using Names = std::vector<std::string_view>;
  EXPECT_EQ(modifierNames(0), Names{});
  EXPECT_EQ(modifierNames(255), (Names{"CTRL", "WIN", "ALT", "SHIFT"}));
  // The low four bits are the left-hand modifiers and the high four their right-hand twins. 0x12
  // is right Ctrl (0x10) plus left Shift (0x02); 0x11 is both Ctrl keys, named once.
  EXPECT_EQ(modifierNames(0x12), (Names{"CTRL", "SHIFT"}));
  EXPECT_EQ(modifierNames(0x11), Names{"CTRL"});
  // 9 is 0x01 plus 0x08. The names do not follow the bit order: WIN has the highest of the four
  // low bits, yet comes second.
  EXPECT_EQ(modifierNames(9), (Names{"CTRL", "WIN"}));
  EXPECT_EQ(modifierNames(0x80), Names{"WIN"});
  EXPECT_EQ(modifierNames(0x44), Names{"ALT"});
  EXPECT_EQ(modifierNames(0x20), Names{"SHIFT"});
}

TEST(BindingName, NamesBindingsReadFromTheMouse) {
  Languages lang;
  const auto system = systemFunctionList(lang.inEnglish);
  struct Case {
    int type, code1, code2, code3;
    const char* expected;
  };
  // In the rows of type 16, code1 is a modifier mask and code2 a key usage: 5 is 0x01 plus 0x04,
  // so CTRL+ALT, and usage 4 adds A. For type 112, code1 is the macro's position counted from
  // zero, so 2 gives Macro3.
  const Case cases[] = {
      // step 1: systemKey rows, translated
      {33, 56, 255, 0, "Scroll wheel down"},
      {33, 56, 1, 0, "Scroll wheel up"},
      {32, 1, 0, 0, "Left button"},
      {32, 16, 0, 0, "Forward"},
      {16, 1, 6, 0, "Copy"},  // never "Ctrl + C": the earlier section wins
      {48, 111, 0, 0, "Screen brightness +"},
      {48, 233, 0, 0, "Volume +"},
      {48, 131, 1, 0, "Multimedia"},
      {33, 85, 0, 0, "DPI"},  // a row name without a text shows as written
      // step 2: Other rows, translated (literal names stay)
      {32, 0, 0, 0, "Disable"},
      {16, 1, 4, 0, "Ctrl + A"},
      {16, 9, 40, 0, "LWindows + Ctrl + Enter"},
      {240, 1, 1, 0, "DPI +"},
      {240, 1, 3, 0, "DPI switch"},
      {33, 97, 0, 0, "Fire key"},
      // step 3: Keyboard rows, untranslated
      {16, 0, 4, 0, "A"},
      {16, 0, 227, 0, "Left Windows"},
      {16, 0, 54, 0, "，"},
      // step 4: modifiers and key label
      {16, 2, 0, 0, "SHIFT"},
      {16, 3, 0, 0, "CTRL+SHIFT"},
      {16, 5, 4, 0, "CTRL+ALT+A"},
      {16, 0x40, 40, 0, "ALT+ENTER"},
      {16, 0x12, 79, 0, "CTRL+SHIFT+→"},
      {16, 1, 50, 0, "CTRL"},  // usage 50 has neither a label nor a keyboard row
      {16, 0, 4, 1, "A"},      // code3 set: no row matches, the label still names the key
      // step 5: macros by position
      {112, 2, 0, 3, "Macro3"},
      {112, 0, 0, 0, "Macro1"},
      // step 7: nothing names it
      {200, 1, 2, 3, ""},
      {0, 0, 0, 0, ""},
      {255, 255, 255, 255, ""},
      {33, 170, 0, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bindingName(system, c.type, c.code1, c.code2, c.code3, lang.inEnglish), c.expected)
        << c.type << "/" << c.code1 << "/" << c.code2 << "/" << c.code3;
  }
}

TEST(BindingName, FollowsTheLanguageOfTheTranslation) {
  Languages lang;
  const auto system = systemFunctionList(lang.inChinese);
  EXPECT_EQ(bindingName(system, 32, 1, 0, 0, lang.inChinese), "左键");
  EXPECT_EQ(bindingName(system, 112, 0, 0, 0, lang.inChinese), "宏1");
  EXPECT_EQ(bindingName(system, 32, 0, 0, 0, lang.inChinese), "禁用");
  // Keyboard rows are not translated, so this name is the same in both languages.
  EXPECT_EQ(bindingName(system, 16, 0, 4, 0, lang.inChinese), "A");
}

TEST(BindingName, MacroLibraryNamesWinWhenTheLibraryHoldsThePosition) {
  Languages lang;
  const auto system = systemFunctionList(lang.inEnglish);
  const std::vector<std::string> three = {"one", "two", "three"};
  const std::vector<std::string> two = {"one", "two"};
  // Position 2 is the third macro. The library of three holds it; the library of two ends at
  // position 1, so the numbered name is used instead of reading past its end.
  EXPECT_EQ(bindingName(system, 112, 2, 0, 3, lang.inEnglish, three), "three");
  EXPECT_EQ(bindingName(system, 112, 2, 0, 3, lang.inEnglish, two), "Macro3");
  EXPECT_EQ(bindingName(system, 16, 0, 4, 0, lang.inEnglish, three), "A");
}

TEST(BindingName, FallsBackToTheSystemListAndTheKeyboardRows) {
  Languages lang;
  NewKeyInfos tables;
  // Usage 50 has no key label, so this row is what lets both bindings with that usage show a name.
  tables.keyboard.push_back({"keyboard", "", {{"#", 16, 0, 50, 0, "", ""}}});
  // A row with a lang key is named by the text of that key, so 108 gives "Scroll Up" and the row's
  // own name is not used. Of rows with equal codes the first one wins.
  const std::vector<KeyRow> system = {
      {"Turbo", 33, 170, 0, 0, "", ""},
      {"ignored", 33, 171, 0, 0, "", "108"},
      {"Later duplicate", 33, 170, 0, 0, "", ""},
  };
  EXPECT_EQ(bindingName(tables, system, 33, 170, 0, 0, lang.inEnglish), "Turbo");
  EXPECT_EQ(bindingName(tables, system, 33, 171, 0, 0, lang.inEnglish), "Scroll Up");
  // step 4 names a usage without a label by its keyboard row
  EXPECT_EQ(bindingName(tables, system, 16, 1, 50, 0, lang.inEnglish), "CTRL+#");
  // With no modifier the codes equal those of the keyboard row, so step 3 already finds it; the
  // binding above has code1 set to 1 and matches no row as a whole.
  EXPECT_EQ(bindingName(tables, system, 16, 0, 50, 0, lang.inEnglish), "#");
}

}  // namespace
}  // namespace kt::keys
