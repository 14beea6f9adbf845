// The shipped language packs: the texts other parts of the program depend on, and how a pack
// is read (the rules every pack keeps are the data lint's, tests/data).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "i18n/language_pack.h"

namespace kt::i18n {
namespace {

// A pack that fails to load is recorded as a failure and replaced by an empty one, so the caller
// can go on to its own checks without touching an empty optional.
LanguagePack loadOrFail(const char* code) {
  auto pack = loadLanguagePack(code);
  if (!pack) ADD_FAILURE() << "pack " << code << " does not load";
  return pack.value_or(LanguagePack());
}

TEST(LanguagePacks, CarryTheTextsTheViewsQuote) {
  struct Case {
    const char* key;
    const char* enUs;
    const char* zhCn;
  };
  // The texts are compared exactly, including the leading space of " Jump to tray" and the wide
  // colons in the DPI lines. "ok" and "confirm" read the same in English but differ in Chinese, so
  // they cannot be merged. The two sureDel texts enclose a name, and in English each carries one
  // of the quotation marks around it.
  const Case cases[] = {
      {"findDevice", "Found {{count}} devices", "当前发现 {{count}} 个设备"},
      {"dpi_and_reportrate", "DPI level：{{valueLevel}}\nDPI value：{{value}}\nRate of return:{{rate}}",
       "DPI档位：{{valueLevel}}\nDPI值：{{value}}\n回报率:{{rate}}"},
      {"sureDelPre", "Are you sure you want to delete \"", "确定删除"},
      {"sureDelAfter", "\"? It cannot be restored after deletion, please operate with caution.",
       "吗？删除后不可恢复，请谨慎操作"},
      {"2.4GConnect", "2.4G", "2.4G连接"},
      {"wiredConnect", "Wired", "有线连接"},
      {"onboardConfig", "Onboard configuration", "板载配置"},
      {"530", "Macro", "宏"},
      {"ok", "Confirm", "确定"},
      {"confirm", "Confirm", "确认"},
      {"jumpToTray", " Jump to tray", "跳转到系统托盘"},
      {"isHave", "IsHave", "该名称已存在，请重新输入"},
      {"lessThan", "Less than {{val}}", "低于{{val}}"},
  };
  const LanguagePack en = loadOrFail("en_US");
  const LanguagePack zh = loadOrFail("zh_CN");
  for (const auto& c : cases) {
    const std::string* enText = en.find(c.key);
    const std::string* zhText = zh.find(c.key);
    // find gives a null pointer for a key the pack lacks, so both are checked before they are
    // read.
    ASSERT_TRUE(enText && zhText) << c.key;
    EXPECT_EQ(*enText, c.enUs) << c.key;
    EXPECT_EQ(*zhText, c.zhCn) << c.key;
  }
  EXPECT_EQ(*zh.find("111_dpisubtract"), "DPI -");
  EXPECT_EQ(*en.find("loading"), "Loading...");
}

TEST(LanguagePacks, RejectDocumentsThatAreNotFlatTextTables) {
  // A dot in a key does not mean nesting, and an empty text is a valid value.
  EXPECT_TRUE(LanguagePack::fromJson(R"({"a": "x", "b.c": ""})"));
  // One value that is not a text, be it a number, an object or null, refuses the whole document,
  // not just that key.
  for (const char* bad : {"", "not json", "[\"a\"]", R"({"a": 1})", R"({"a": {"b": "c"}})", R"({"a": null})"}) {
    EXPECT_FALSE(LanguagePack::fromJson(bad)) << bad;
  }
}

TEST(LanguagePacks, APackThatIsNotShippedIsNamedOnTheConsole) {
  std::vector<std::string> lines;
  // The text arrives as a view, so a copy of it is kept for the checks below.
  setConsoleSink([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
  EXPECT_FALSE(loadLanguagePack("de_DE"));
  // The sink refers to the local vector and must be taken out before the test ends; a later
  // message would otherwise write to a destroyed object.
  setConsoleSink({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("/locales/de_DE.json"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace kt::i18n
