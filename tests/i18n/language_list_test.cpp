// The language list as it is read: what a well-formed one gives, and the member each malformed
// one names.
#include <gtest/gtest.h>

#include <string>

#include "i18n/language_code.h"

namespace kt::i18n {
namespace {

// The well-formed list that the malformed cases start from. They replace pieces of it by exact
// text, so a change of spacing or wording here must be made in those pieces too.
const char* const kTwoLanguages = R"({"fallback": "zh_CN", "languages": [
  {"code": "zh_CN", "name": "简体中文", "pageLanguage": "zh", "alsoCalled": ["zh"], "trayQuit": "退出"},
  {"code": "de_DE", "name": "Deutsch", "pageLanguage": "de", "trayQuit": "Beenden", "untranslated": ["light"]}]})";

// Gives the refusal's message, or "accepted" if there was none. A list that is wrongly accepted
// then fails the message search and shows why.
std::string listRefusal(const std::string& text) {
  try {
    (void)parseLanguageList(text);
    return "accepted";
  } catch (const LanguageListError& e) { return e.what(); }
}

TEST(LanguageList, AListNamesItsLanguagesInOrderWithTheirFallback) {
  const auto list = parseLanguageList(kTwoLanguages);
  ASSERT_EQ(list.languages.size(), 2u);
  // The fallback is given by code in the text but kept as a position in the list: zh_CN is the
  // first language, hence 0.
  EXPECT_EQ(list.fallback, 0u);
  const auto& german = list.languages[1];
  EXPECT_EQ(german.name, "Deutsch");
  EXPECT_EQ(german.pageLanguage, "de");
  EXPECT_EQ(german.trayQuit, "Beenden");
  // alsoCalled may be left out and then reads as an empty list; a missing pageLanguage, by
  // contrast, is refused below.
  EXPECT_TRUE(german.alsoCalled.empty());
  EXPECT_EQ(german.untranslated, std::vector<std::string>{"light"});
}

TEST(LanguageList, AMalformedListNamesTheMember) {
  // The third list also has a fallback that is not listed, but the empty list is what gets
  // reported.
  for (const auto& [text, message] :
       {std::pair{"", "not valid JSON"}, std::pair{"[]", "must be a JSON object"},
        std::pair{R"({"fallback": "zh_CN", "languages": []})", "\"languages\" must list at least one"}})
    EXPECT_NE(listRefusal(text).find(message), std::string::npos) << listRefusal(text);
  struct Case {
    const char* piece;
    const char* instead;
    const char* message;
  };
  // Each case breaks one thing. The code "zh" counts as repeated although no language has it as
  // its code, because zh_CN lists it under alsoCalled. The pageLanguage piece includes its comma,
  // so that the text stays valid JSON once it is removed.
  const Case cases[] = {
      {R"("fallback": "zh_CN")", R"("fallback": "fr_FR")", "\"fallback\" must be the code of a listed language"},
      {R"("code": "de_DE")", R"("code": "../de")", "\"languages[1].code\" must be letters"},
      {R"("code": "de_DE")", R"("code": "zh")", "\"languages[1].code\" repeats the code zh"},
      {R"("name": "Deutsch")", R"("name": "")", "\"languages[1].name\" must be a non-empty text"},
      {R"("trayQuit": "Beenden")", R"("trayQuit": 1)", "\"languages[1].trayQuit\" must be a non-empty text"},
      {R"("pageLanguage": "de",)", "", "\"languages[1].pageLanguage\" is missing"},
      {R"(["zh"])", R"("zh")", "\"languages[0].alsoCalled\" must be a list"},
      {R"("untranslated": ["light"])", R"("untranslated": ["light"], "flag": "de")",
       "\"languages[1].flag\" is not a member"},
      {R"("trayQuit": "退出")", R"("trayQuit": "退出", "untranslated": ["light"])",
       "\"fallback\" names a language that leaves keys untranslated"},
  };
  for (const auto& c : cases) {
    std::string text = kTwoLanguages;
    const auto at = text.find(c.piece);
    // Stops when a piece no longer occurs in the list; replace would otherwise throw on the
    // missing position.
    ASSERT_NE(at, std::string::npos) << c.piece;
    text.replace(at, std::string_view(c.piece).size(), c.instead);
    const auto refusal = listRefusal(text);
    EXPECT_NE(refusal.find(c.message), std::string::npos) << refusal << "\n" << text;
  }
}

}  // namespace
}  // namespace kt::i18n
