/*
 * Checks the key tables against one another: webCodeKeys() maps a browser's code name to a key
 * code, and keyLabels() gives a key code name its label. The first two tests walk whole tables, so
 * a row added or dropped on one side shows up here. The last one looks up single codes through
 * both lookup functions.
 */
#include "keys/key_labels.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "keys/key_codes.h"

namespace kt::keys {
namespace {

// The exact count and the exact set belong together: a new web code must raise 114 or join the
// expected names, which are IntlYen plus the eleven from F14 to F24.
TEST(KeyLabels, LabelEveryWebCodeExceptIntlYenAndF14ToF24) {
  std::set<std::string> unlabelled;
  int labelled = 0;
  for (const auto& [webCode, keyCode] : webCodeKeys()) {
    if (labelOfWebCode(webCode).empty()) {
      unlabelled.emplace(webCode);
    } else {
      ++labelled;
    }
  }
  EXPECT_EQ(labelled, 114);
  std::set<std::string> expected = {"IntlYen"};
  for (int i = 14; i <= 24; ++i) expected.insert("F" + std::to_string(i));
  EXPECT_EQ(unlabelled, expected);
}

TEST(KeyLabels, NameOnlyKeyCodesOfTheKeyCodeTableOnce) {
  std::set<std::string> seen;
  for (const auto& row : keyLabels()) {
    EXPECT_TRUE(keyCodeByName(row.keyCode)) << row.keyCode;
    EXPECT_TRUE(seen.insert(row.keyCode).second) << row.keyCode << " twice";
    EXPECT_FALSE(row.label.empty()) << row.keyCode;
  }
}

TEST(KeyLabels, WebCodesGiveKeyCodesAndLabels) {
  struct Case {
    const char* webCode;
    std::optional<int> keyCode;
    const char* label;
  };
  const Case cases[] = {
      {"NumpadComma", 54, ", <"},
      {"Comma", 54, ", <"},
      {"OSLeft", 227, "WIN"},
      {"MetaLeft", 227, "WIN"},
      {"ShiftRight", 229, "SHIFT"},
      {"IntlYen", 137, ""},
      {"F20", 111, ""},
      {"F13", 104, "F13"},
      {"MediaPlayPause", {}, ""},
      {"", {}, ""},
      {"keya", {}, ""},
      {"KeyA", 4, "A"},
      {"Digit1", 30, "1 !"},
      {"Digit0", 39, "0 )"},
      {"Backslash", 49, "\\ |"},
      {"Quote", 52, "' \""},
      {"Backquote", 53, "`"},
      {"NumpadDivide", 84, "÷"},
      {"NumpadMultiply", 85, "×"},
      {"ArrowRight", 79, "→"},
      {"Numpad0", 98, "Num 0"},
      {"NumpadEnter", 88, "N.Ent"},
      {"AudioVolumeMute", 168, "Mute"},
      {"IntlRo", 135, "/"},
      {"Help", 117, "Help"},
      {"ContextMenu", 101, "MENU"},
  };
  // An unknown web code gives an empty optional and an empty label, and case counts: "KeyA" is 4,
  // "keya" nothing.
  for (const auto& c : cases) {
    EXPECT_EQ(keyCodeOfWebCode(c.webCode), c.keyCode) << c.webCode;
    EXPECT_EQ(labelOfWebCode(c.webCode), c.label) << c.webCode;
  }
}

}  // namespace
}  // namespace kt::keys
