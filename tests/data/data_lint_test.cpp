// The lint of the program's data, over whatever the data holds (the shipped files, and in
// `data_lint_with_extra_data` the tests' extra folder over them): the catalogue and every model
// file, the language list and every pack. A model or a language is added by data alone, so
// these rules, not pinned values, are what keeps a new file right.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

#include "embedded/embedded_files.h"
#include "i18n/language_code.h"
#include "i18n/language_pack.h"
#include "model/device_catalog.h"

namespace kt {
namespace {

using Json = nlohmann::ordered_json;

i18n::LanguagePack packOrFail(const std::string& code) {
  auto pack = i18n::loadLanguagePack(code);
  if (!pack) ADD_FAILURE() << "the pack of " << code << " does not load";
  return pack.value_or(i18n::LanguagePack());
}

std::set<std::string> placeholderNames(const std::string& text) {
  static const std::regex placeholder(R"(\{\{\s*([A-Za-z0-9_.]+)\s*\}\})");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

TEST(DataLint, EveryCatalogueModelLoadsWithOneBindingAndOneCalloutPerButton) {
  const auto& fallbackPack = packOrFail(i18n::fallbackLanguage().code);
  for (const auto& entry : device::deviceCatalog()) {
    SCOPED_TRACE(entry.id);
    const auto defaults = device::modelDefaultsOf(device::loadModelFile(entry), entry);
    EXPECT_EQ(defaults.buttons.size(), entry.buttons.size());
    EXPECT_TRUE(embedded::findFile("/products/" + entry.picture + ".svg")) << "no picture " << entry.picture;
    for (const auto& button : entry.buttons)
      for (const auto& label : button.labels()) EXPECT_TRUE(fallbackPack.find(label)) << "no text " << label;
    // The fixed button keeps a binding the gate lets through: the model's own factory one.
    if (auto fixed = device::fixedButton(entry.buttons)) {
      const auto rule = device::buttonRuleOf(defaults);
      EXPECT_EQ(device::gateBindings(defaults.keys, {}, device::OutOfRange::Refuse, rule).value, defaults.keys);
      EXPECT_EQ(rule.fixed, fixed);
    }
  }
}

// Each model file by its own rules: only the members a model file has, one of keyLeft/keyRight
// per callout, stage colours with their 1a background, factory settings that survive a round
// trip, and factory bindings at their own positions.
TEST(DataLint, EveryModelFileIsWellFormed) {
  const std::set<std::string> members = {"name",      "type",  "keysLayout", "dpi",
                                         "dpiConfig", "light", "reportRate", "DefaultProfile"};
  std::size_t models = 0;
  for (const auto& name : device::modelFileTable()) {
    if (!name.starts_with("./mouse_info_")) continue;
    SCOPED_TRACE(name);
    ++models;
    const auto doc = device::loadDataFile(name);
    for (const auto& [member, value] : doc.items()) EXPECT_TRUE(members.contains(member)) << "unknown " << member;
    EXPECT_EQ(doc.at("type"), "V1");
    for (const auto& key : doc.at("keysLayout")) EXPECT_NE(key.contains("keyLeft"), key.contains("keyRight"));
    for (const auto& stage : doc.at("dpi")) {
      EXPECT_EQ(stage.at("dpiBgColor").get<std::string>(), stage.at("dpiColor").get<std::string>() + "1a");
      EXPECT_EQ(stage.at("key").get<std::string>(), std::to_string(stage.at("dpiIndex").get<int>()));
    }
    const auto& profile = doc.at("DefaultProfile");
    EXPECT_EQ(Json(profile.at("defaultConfig").get<device::MouseConfig>()), profile.at("defaultConfig"));
    const auto keys = device::mouseKeysFromJson(profile.at("mouseKeys"));
    EXPECT_EQ(keys.size(), doc.at("keysLayout").size());
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].index, static_cast<std::int64_t>(i));
  }
  EXPECT_GT(models, 0u);
}

TEST(DataLint, EveryPackIsListedAndEveryListedLanguageHasOne) {
  std::set<std::string> listed;
  for (const auto& language : i18n::languages()) listed.insert("/locales/" + language.code + ".json");
  const auto files = embedded::dataFilesIn("/locales/");
  EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), listed);
}

// The fallback's pack is the inventory: every other pack holds each of its keys but the
// language's documented gaps (which it must really lack), no key of its own, the same
// placeholders, and no empty text.
TEST(DataLint, EveryPackHoldsTheFallbacksKeysButItsDocumentedGaps) {
  const auto& fallback = i18n::fallbackLanguage();
  const auto reference = packOrFail(fallback.code);
  ASSERT_FALSE(reference.texts().empty());
  for (const auto& [key, text] : reference.texts()) EXPECT_FALSE(text.empty()) << fallback.code << " " << key;
  for (const auto& language : i18n::languages()) {
    if (language.code == fallback.code) continue;
    SCOPED_TRACE(language.code);
    const auto pack = packOrFail(language.code);
    const std::set<std::string> gaps(language.untranslated.begin(), language.untranslated.end());
    for (const auto& gap : gaps) {
      EXPECT_TRUE(reference.find(gap)) << "the gap " << gap << " is no key";
      EXPECT_FALSE(pack.find(gap)) << "the gap " << gap << " is translated";
    }
    for (const auto& [key, text] : reference.texts()) {
      const auto* own = pack.find(key);
      if (!own) {
        EXPECT_TRUE(gaps.contains(key)) << "missing " << key;
        continue;
      }
      EXPECT_FALSE(own->empty()) << key;
      EXPECT_EQ(placeholderNames(*own), placeholderNames(text)) << key;
    }
    for (const auto& [key, text] : pack.texts()) EXPECT_TRUE(reference.find(key)) << "unknown key " << key;
  }
}

}  // namespace
}  // namespace kt
