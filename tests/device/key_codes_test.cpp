// Key codes and the web-code mapping the macro image is built from.
#include <gtest/gtest.h>

#include <set>

#include "keys/key_codes.h"

namespace kt::keys {
namespace {

TEST(KeyCodes, WebCodeLookup) {
  struct Case {
    const char* webCode;
    std::optional<int> code;
  };
  // Codes run in blocks with breaks: Digit1 is 30 and Digit0 comes last at 39, while F12 is 69 but
  // F13 starts again at 104. OSLeft and MetaLeft are two spellings of one key, 227. Lookup is case
  // sensitive, so "keya" finds nothing.
  const Case cases[] = {{"KeyA", 4},
                        {"KeyZ", 29},
                        {"Digit1", 30},
                        {"Digit0", 39},
                        {"F1", 58},
                        {"F12", 69},
                        {"F13", 104},
                        {"F20", 111},
                        {"F24", 115},
                        {"Numpad1", 89},
                        {"Numpad0", 98},
                        {"NumpadComma", 54},
                        {"OSLeft", 227},
                        {"MetaLeft", 227},
                        {"OSRight", 231},
                        {"IntlYen", 137},
                        {"IntlRo", 135},
                        {"ShiftRight", 229},
                        {"ContextMenu", 101},
                        {"AudioVolumeMute", 168},
                        {"AudioVolumeUp", 169},
                        {"AudioVolumeDown", 170},
                        {"NumpadEqual", 103},
                        {"Help", 117},
                        {"MediaPlayPause", std::nullopt},
                        {"", std::nullopt},
                        {"keya", std::nullopt},
                        {"IntlBackslash", std::nullopt}};
  // An expected nullopt equals only an empty result, so returning 0 for an unknown web code would
  // fail here.
  for (const auto& c : cases) EXPECT_EQ(keyCodeOfWebCode(c.webCode), c.code) << c.webCode;
}

TEST(KeyCodes, TablesAreComplete) {
  // The exact size makes an added or dropped row fail; update it together with the table.
  EXPECT_EQ(webCodeKeys().size(), 126u);
  std::set<std::string_view> webCodes;
  for (const auto& [webCode, keyName] : webCodeKeys()) {
    // Web codes must be unique, but key names may repeat, since several web codes can share one
    // key.
    EXPECT_TRUE(webCodes.insert(webCode).second) << "duplicate web code " << webCode;
    EXPECT_TRUE(keyCodeByName(keyName)) << webCode << " maps to unknown " << keyName;
  }
  std::set<int> codes;
  for (const auto& [name, code] : keyCodeTable()) {
    // Codes must be unique here, otherwise the lookup from code back to name in the next check
    // would be ambiguous.
    EXPECT_TRUE(codes.insert(code).second) << "duplicate code " << code;
    EXPECT_EQ(keyCodeName(code), name);
  }
  EXPECT_EQ(keyCodeTable().size(), 123u);
  // Codes 50 and 100 are gaps in the table and must give no name, not a neighbour's.
  EXPECT_FALSE(keyCodeName(50));
  EXPECT_FALSE(keyCodeName(100));
  EXPECT_EQ(keyCodeByName("KC_A"), 4);
  EXPECT_EQ(keyCodeByName("KC_RGUI"), 231);
  EXPECT_FALSE(keyCodeByName("KC_NOPE"));
}

}  // namespace
}  // namespace kt::keys
