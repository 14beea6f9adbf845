/*
 * Checks the built-in key tables: their groups and row counts, how the separate mouse and media
 * list relates to the system palette, and that its translated form follows the chosen language. It
 * also checks the tables against both language packs, so a new row that refers to a text key needs
 * that text in each pack. The last test feeds small documents to the parsers to show which shapes
 * they take and which they reject with KeyTableError.
 */
#include "keys/key_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "i18n/language_pack.h"
#include "i18n/translator.h"

namespace kt::keys {
namespace {

std::vector<std::string> groupNames(const std::vector<KeyGroup>& groups) {
  std::vector<std::string> names;
  for (const auto& g : groups) names.push_back(g.name);
  return names;
}

std::size_t rowCount(const std::vector<KeyGroup>& groups) {
  std::size_t n = 0;
  for (const auto& g : groups) n += g.keycodes.size();
  return n;
}

using Names = std::vector<std::string>;

TEST(KeyTables, NewKeyInfosHasTheSectionsGroupsAndRows) {
  const NewKeyInfos& t = newKeyInfos();
  // The comparison covers the order of the groups as well as their names; lines further down pick
  // groups by position, such as other[2] for Windows.
  EXPECT_EQ(groupNames(t.systemKey), (Names{"mouse", "edit", "multimedia", "system"}));
  EXPECT_EQ(rowCount(t.systemKey), 31u);
  EXPECT_EQ(groupNames(t.other), (Names{"edit", "navigation", "Windows", "efficiency", "other", "dpi", "fireKey"}));
  EXPECT_EQ(rowCount(t.other), 43u);
  EXPECT_EQ(groupNames(t.keyboard), Names{"keyboard"});
  // This is an ASSERT because the lines below index into the keyboard group and would read out of
  // range if it were missing or too short.
  ASSERT_EQ(rowCount(t.keyboard), 102u);

  // Every keyboard row is a plain key: type 16, no modifier, a usage, a description.
  for (const auto& row : t.keyboard[0].keycodes) {
    EXPECT_TRUE(row.type == 16 && row.code1 == 0 && row.code2 > 0 && row.code3 == 0) << row.name;
    EXPECT_FALSE(row.desc.empty()) << row.name;
  }
  const auto& kb = t.keyboard[0].keycodes;
  EXPECT_EQ(kb.front().name, "-");
  EXPECT_EQ(kb[11].name, "0");
  EXPECT_EQ(kb[11].code2, 39);
  EXPECT_EQ(kb.back().name, "Up");
  EXPECT_EQ(kb.back().code2, 82);

  const KeyRow& magnifier = t.other[2].keycodes.back();
  EXPECT_EQ(magnifier.name, "LWindows + =");
  EXPECT_EQ(magnifier.desc, "magnifier");
  // Modifier mask 8 is the left Windows key and usage 46 is the = key, which agrees with the name
  // of the row.
  EXPECT_TRUE(magnifier.hasBinding(16, 8, 46, 0));
  EXPECT_TRUE(t.other.back().keycodes.at(0).hasBinding(33, 97, 0, 0));
}

TEST(KeyTables, KeysJsonHoldsTheMouseAndMediaFallbacks) {
  const auto& groups = keysJsonGroups();
  ASSERT_EQ(groupNames(groups), (Names{"mouse", "media"}));
  EXPECT_EQ(groups[0].lang, "101_mouse");
  EXPECT_EQ(groups[1].lang, "124_media");
  ASSERT_EQ(groups[0].keycodes.size(), 9u);
  ASSERT_EQ(groups[1].keycodes.size(), 18u);
  // The text keys of the media rows run without gaps in row order: row 0 has 126 and row 17 has
  // 143. Inserting or moving a row breaks this numbering.
  for (std::size_t i = 0; i < 18; ++i) EXPECT_EQ(groups[1].keycodes[i].lang, std::to_string(126 + i));
  EXPECT_TRUE(groups[0].keycodes[6].hasBinding(33, 56, 255, 0));

  // The media rows are the multimedia rows of the system palette, less the two brightness keys.
  std::size_t found = 0;
  for (const auto& media : groups[1].keycodes) {
    for (const auto& g : newKeyInfos().systemKey) {
      // hasBinding gives a bool, added here as 0 or 1, so found counts the matches over all groups
      // of the palette.
      for (const auto& row : g.keycodes) found += row.hasBinding(media.type, media.code1, media.code2, media.code3);
    }
  }
  EXPECT_EQ(found, 18u);
}

TEST(KeyTables, SystemFunctionListIsTranslatedFromLang) {
  i18n::Translator en("en_US");
  i18n::Translator zh("zh_CN");
  const auto english = systemFunctionList([&](std::string_view k) { return en.t(k); });
  const auto chinese = systemFunctionList([&](std::string_view k) { return zh.t(k); });
  // 27 equals the 9 mouse rows plus the 18 media rows of keysJsonGroups.
  ASSERT_EQ(english.size(), 27u);
  ASSERT_EQ(chinese.size(), 27u);
  EXPECT_EQ(english.front().name, "Left click");
  EXPECT_EQ(english.back().name, "Mail");
  EXPECT_EQ(chinese.front().name, "左键");
  // Translation fills in the name but leaves lang as the text key, so the row can still be traced
  // to its text.
  EXPECT_EQ(chinese.front().lang, "102");
}

// Every text key the tables hand to the translation exists in both packs. Literal names
// ("Ctrl + -", "DPI +") are not keys; an identifier-like name is, except the two the views
// show as written.
TEST(KeyTables, EveryReferencedTextKeyIsInBothPacks) {
  const auto en = i18n::loadLanguagePack("en_US");
  const auto zh = i18n::loadLanguagePack("zh_CN");
  // Ends the test if either pack failed to load, since both optionals are dereferenced below.
  ASSERT_TRUE(en && zh);
  // regex_match needs the whole name to fit, so "keySetting" would count as a text key, while
  // "Ctrl + A" does not because of its spaces and plus sign.
  const std::regex identifier("[A-Za-z0-9_.]+");
  const std::vector<std::string> shownAsWritten = {"DPI", "Windows"};
  std::vector<std::string> keys;
  const auto addKey = [&](const std::string& key) {
    // An empty key means that the row or group has no text to look up, so it must not be reported
    // as lacking.
    if (!key.empty() && std::find(shownAsWritten.begin(), shownAsWritten.end(), key) == shownAsWritten.end())
      keys.push_back(key);
  };
  const NewKeyInfos& t = newKeyInfos();
  for (const auto* section : {&t.systemKey, &t.other, &t.keyboard}) {
    for (const auto& g : *section) addKey(g.name);
  }
  // The keyboard section is left out here although its group name was added above: its row names,
  // such as A, are shown without translation and need no text.
  for (const auto* section : {&t.systemKey, &t.other}) {
    for (const auto& g : *section) {
      for (const auto& row : g.keycodes) {
        if (std::regex_match(row.name, identifier)) addKey(row.name);
        if (section == &t.other) addKey(row.desc);
      }
    }
  }
  for (const auto& g : keysJsonGroups()) {
    addKey(g.lang);
    for (const auto& row : g.keycodes) addKey(row.lang);
  }
  addKey("530");
  // Without this check the loop below would pass on an empty list, for example if the tables came
  // back without rows.
  EXPECT_GT(keys.size(), 100u);
  for (const auto& key : keys) {
    EXPECT_TRUE(zh->find(key)) << "zh_CN lacks " << key;
    EXPECT_TRUE(en->find(key)) << "en_US lacks " << key;
  }
}

TEST(KeyTables, ParsersAcceptNumericTextsAndRejectBadShapes) {
  // Numbers may be written as JSON numbers or as numeric texts: type "48" and code2 "2" are read
  // as 48 and 2. The extra field code does not make the row fail.
  const auto groups = parseKeysJson(
      R"({"system": {"lang": "20000", "list": [{"name": "g", "keycodes": [
          {"name": "r", "type": "48", "code1": 1, "code2": "2", "code3": 0, "code": "ignored"}]}]}})");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_TRUE(groups[0].keycodes.at(0).hasBinding(48, 1, 2, 0));

  // In order: no JSON at all, an array at the top, no system section, a list that is an object, a
  // group without a name, a group without keycodes, a type that is no number, a missing code3, and
  // a name that is a number.
  const char* bad[] = {
      "",
      "[]",
      R"({"other": {}})",
      R"({"system": {"list": {}}})",
      R"({"system": {"list": [{"keycodes": []}]}})",
      R"({"system": {"list": [{"name": "g"}]}})",
      R"({"system": {"list": [{"name": "g", "keycodes": [{"name": "r", "type": "x", "code1": 0, "code2": 0, "code3": 0}]}]}})",
      R"({"system": {"list": [{"name": "g", "keycodes": [{"name": "r", "type": 16, "code1": 0, "code2": 0}]}]}})",
      R"({"system": {"list": [{"name": "g", "keycodes": [{"name": 5, "type": 16, "code1": 0, "code2": 0, "code3": 0}]}]}})",
  };
  for (const char* document : bad) EXPECT_THROW(parseKeysJson(document), KeyTableError) << document;
  EXPECT_THROW(parseNewKeyInfos(R"({"systemKey": {"list": []}, "Other": {"list": []}})"), KeyTableError);
}

}  // namespace
}  // namespace kt::keys
