/*
 * Checks how a requested language becomes the code of a pack and how a translator finds a text: in
 * the active pack, then in the zh_CN pack, and at last as the key itself. Placeholders are then
 * filled from the values given. Tests with the shipped packs pin real texts, while those with
 * FakePacks choose which packs load and count the requests for them.
 */
#include "i18n/translator.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <string>

#include "i18n/language_code.h"

namespace kt::i18n {
namespace {

TEST(LanguageCode, OnlyTheTwoReachablePacksComeOutOfTheTable) {
  // Codes are matched exactly: "EN", "en-US" and "en_US " with a space at the end are as unknown
  // as ja_JP, and all of them give zh_CN.
  const std::pair<const char*, const char*> cases[] = {
      {"zh", "zh_CN"}, {"en", "en_US"}, {"zh_CN", "zh_CN"}, {"en_US", "en_US"},  {"de_DE", "zh_CN"},
      {"", "zh_CN"},   {"EN", "zh_CN"}, {"en-US", "zh_CN"}, {"en_US ", "zh_CN"}, {"ja_JP", "zh_CN"},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(languageCode(given), expected) << '"' << given << '"';
}

TEST(LanguageCode, DocumentMarkAndTrayTextFollowTheChosenLanguage) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"zh_CN", "zh", "退出"}, {"zh", "zh", "退出"},    {"en_US", "en", "Quit"},
      {"en", "en", "Quit"},    {"de_DE", "zh", "退出"}, {"", "zh", "退出"},
  };
  // An unknown code must give the Chinese mark and tray text, in step with the pack it falls back
  // to.
  for (const auto& [given, mark, quit] : cases) {
    EXPECT_EQ(documentLanguageMark(given), mark) << '"' << given << '"';
    EXPECT_EQ(trayQuitText(given), quit) << '"' << given << '"';
  }
}

// Packs made in the test, counting how often each code is asked for.
struct FakePacks {
  // The transparent comparison lets find take the loader's string_view without building a string
  // first.
  std::map<std::string, LanguagePack::Texts, std::less<>> texts;
  std::map<std::string, int, std::less<>> loads;

  // The loader keeps a pointer to this object, so FakePacks must outlive the translators using it,
  // and edits to texts show in later loads.
  Translator::PackLoader loader() {
    return [this](std::string_view code) -> std::optional<LanguagePack> {
      // Counted before the lookup, so requests for a pack that does not exist are counted too.
      ++loads[std::string(code)];
      const auto it = texts.find(code);
      if (it == texts.end()) return std::nullopt;
      return LanguagePack(it->second);
    };
  }
};

TEST(Translator, ShippedPacksFallBackToChineseThenToTheKey) {
  Translator en("en");
  EXPECT_EQ(en.lang(), "en_US");
  EXPECT_EQ(en.t("keySetting"), "Key remapping");
  EXPECT_EQ(en.t("111_dpisubtract"), "DPI -");  // only the zh_CN pack has it
  EXPECT_EQ(en.t("2.4GConnect"), "2.4G");       // a dotted key is one key
  EXPECT_EQ(en.t("My profile"), "My profile");  // a profile name that is no key

  Translator zh;
  EXPECT_EQ(zh.lang(), "zh_CN");
  EXPECT_EQ(zh.t("keySetting"), "按键设置");
  EXPECT_EQ(zh.t("noSuchText"), "noSuchText");  // neither the active nor the fallback pack has it
  EXPECT_EQ(zh.t("loading"), "加载中...");

  zh.setLanguage("en_US");
  EXPECT_EQ(zh.t("loading"), "Loading...");
  // An unknown code does not keep the current language: the translator goes from English back to
  // zh_CN.
  zh.setLanguage("fr_FR");
  EXPECT_EQ(zh.lang(), "zh_CN");
  EXPECT_EQ(zh.t("keySetting"), "按键设置");
}

TEST(Translator, FillsPlaceholdersInEitherLanguage) {
  Translator zh("zh_CN");
  Translator en("en_US");
  EXPECT_EQ(zh.t("findDevice", {{"count", "3"}}), "当前发现 3 个设备");
  EXPECT_EQ(en.t("findDevice", {{"count", "3"}}), "Found 3 devices");
  // With no value given the placeholder stays in the text as written.
  EXPECT_EQ(en.t("lessThan"), "Less than {{val}}");
  EXPECT_EQ(en.t("dpi_and_reportrate", {{"valueLevel", "2"}, {"value", "1600"}, {"rate", "<b>"}}),
            "DPI level：2\nDPI value：1600\nRate of return:<b>");
}

TEST(Translator, AnEmptyTextCountsAsFoundAndAFailedPackFallsThrough) {
  FakePacks packs;
  packs.texts["zh_CN"] = {{"title", "标题"}, {"blank", "有字"}, {"onlyZh", "中文"}};
  packs.texts["en_US"] = {{"title", "Title"}, {"blank", ""}};
  Translator t("en_US", packs.loader());
  // The Chinese pack has a non-empty text for this key, so the result shows that an empty text in
  // the active pack stops the search.
  EXPECT_EQ(t.t("blank"), "");
  EXPECT_EQ(t.t("onlyZh"), "中文");

  packs.texts.erase("en_US");
  Translator broken("en_US", packs.loader());
  // The chosen language stays en_US even though its pack did not load; just the texts come from
  // the fallback.
  EXPECT_EQ(broken.lang(), "en_US");
  EXPECT_EQ(broken.t("title"), "标题");

  packs.texts.clear();
  Translator nothing("zh_CN", packs.loader());
  EXPECT_EQ(nothing.t("title"), "title");
}

TEST(Translator, AsksForEachPackOncePerTranslator) {
  FakePacks packs;
  packs.texts["zh_CN"] = {{"a", "甲"}};
  Translator t("zh_CN", packs.loader());
  // A failed load has to be remembered like a successful one. If it were not, the last setLanguage
  // would raise the count for en_US to 2.
  t.setLanguage("en");  // en_US fails to load ...
  t.setLanguage("zh");
  t.setLanguage("en_US");  // ... and is not asked for again
  EXPECT_EQ(packs.loads["zh_CN"], 1);
  EXPECT_EQ(packs.loads["en_US"], 1);
  EXPECT_EQ(t.t("a"), "甲");
}

TEST(Translator, ResolvedTextsAreTheActivePackOverTheChineseOne) {
  const nlohmann::json en = Translator("en_US").resolvedTexts();
  EXPECT_EQ(en.at("keySetting"), "Key remapping");
  EXPECT_EQ(en.at("111_dpiadd"), "DPI +");
  EXPECT_EQ(en.at("findDevice"), "Found {{count}} devices");
  // Every key of the fallback pack resolves, in any language.
  const auto zhPack = loadLanguagePack("zh_CN");
  ASSERT_TRUE(zhPack);
  // Equal counts mean that the English result has no key beyond those of the Chinese pack.
  EXPECT_EQ(en.size(), zhPack->texts().size());

  const nlohmann::json zh = Translator("zh_CN").resolvedTexts();
  EXPECT_EQ(zh.at("keySetting"), "按键设置");
  EXPECT_EQ(zh.at("loading"), "加载中...");
  EXPECT_EQ(zh.size(), zhPack->texts().size());
}

}  // namespace
}  // namespace kt::i18n
