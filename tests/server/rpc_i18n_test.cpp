// The page's language over RPC: the stored choice, the resolved texts, and a switch that
// reaches every open page and the tray.
#include <gtest/gtest.h>

#include "context/language_setting.h"
#include "session_fixture.h"

namespace kt::server {
namespace {

using nlohmann::json;
using testing::SessionFixture;

// The default is written to the store although nobody has chosen a language.
TEST_F(SessionFixture, FirstStartIsChineseAndStoresIt) {
  auto state = call("i18n.state")["result"];
  EXPECT_EQ(state["lang"], "zh_CN");
  EXPECT_EQ(state["htmlLang"], "zh");
  EXPECT_EQ(state["texts"]["addDevice"], "添加新设备");
  EXPECT_EQ(state["texts"]["findDevice"], "当前发现 {{count}} 个设备") << "placeholders are filled by the page";
  EXPECT_EQ(store.get(context::kLanguageSettingKey), "zh_CN");
}

TEST_F(SessionFixture, ANewPageStartsFromTheStoredChoice) {
  for (const auto& [stored, lang] :
       std::vector<std::pair<std::string, std::string>>{{"en", "en_US"}, {"de_DE", "zh_CN"}, {"en_US", "en_US"}}) {
    store.set(context::kLanguageSettingKey, stored);
    std::vector<json> received;
    auto page = open(received);
    auto state = call(*page, "i18n.state")["result"];
    EXPECT_EQ(state["lang"], lang) << stored;
    EXPECT_EQ(state["htmlLang"], lang == "zh_CN" ? "zh" : "en") << stored;
    EXPECT_EQ(store.get(context::kLanguageSettingKey), lang) << stored;
  }
}

TEST_F(SessionFixture, ChangingTheLanguageRelabelsEveryPageAndTheTray) {
  std::vector<std::pair<std::string, json>> shell;
  context.setShellCommandHandler([&](const std::string& name, const json& args) { shell.emplace_back(name, args); });
  std::vector<json> otherReceived;
  auto other = open(otherReceived);
  sim.plug();
  grantAll();
  call(*other, "frame.open", {{"productName", "KT508WX"}});
  ASSERT_TRUE(sim.drain());
  ASSERT_EQ(call(*other, "profile.state")["result"]["profiles"][0]["displayName"], "板载配置");

  EXPECT_TRUE(answeredNull(call("i18n.changeLanguage", {{"code", "en"}})));
  EXPECT_EQ(store.get(context::kLanguageSettingKey), "en_US");
  for (auto* received : {&sent, &otherReceived}) {
    std::vector<json> changes;
    for (const auto& m : *received)
      if (m.value("event", "") == "i18n.changed") changes.push_back(m["data"]);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]["lang"], "en_US");
    EXPECT_EQ(changes[0]["htmlLang"], "en");
    EXPECT_EQ(changes[0]["texts"]["addDevice"], "Add new device");
    EXPECT_EQ(changes[0]["texts"]["111_dpisubtract"], "DPI -") << "the zh_CN text where English has none";
  }
  EXPECT_EQ(other->translator().lang(), "en_US") << "the device page's view models resolve in English now";
  ASSERT_TRUE(sim.drain());
  std::vector<json> relabelled;
  for (const auto& m : otherReceived)
    if (m.value("event", "") == "profile.changed" && m["data"].contains("profiles"))
      relabelled.push_back(m["data"]["profiles"]);
  ASSERT_FALSE(relabelled.empty()) << "the profile list follows the language without the page asking";
  EXPECT_EQ(relabelled.back()[0]["displayName"], "Onboard configuration");
  ASSERT_EQ(shell.size(), 1u);
  EXPECT_EQ(shell[0], (std::pair<std::string, json>{"update_tray_language", {{"lang", "en_US"}}}));

  call("i18n.changeLanguage", {{"code", "fr_FR"}});
  EXPECT_EQ(call(*other, "i18n.state")["result"]["lang"], "zh_CN");
  EXPECT_EQ(store.get(context::kLanguageSettingKey), "zh_CN");
}

TEST_F(SessionFixture, ABadLanguageRequestChangesNothing) {
  // These are refused, unlike an unknown code: no code at all, a number, a null, an array in place
  // of named parameters, and a string of 100 characters, which is not taken as one more unknown
  // language to fall back from.
  for (const json& params : {json::object(), json{{"code", 1}}, json{{"code", nullptr}}, json::array({"en"}),
                             json{{"code", std::string(100, 'e')}}}) {
    EXPECT_EQ(call("i18n.changeLanguage", params)["error"]["code"], RpcErrorCode::InvalidParams) << params.dump();
  }
  EXPECT_EQ(call("i18n.state")["result"]["lang"], "zh_CN");
  // A refusal must be silent as well, since an event would make pages relabel for nothing.
  for (const auto& m : sent) EXPECT_NE(m.value("event", ""), "i18n.changed");
}

}  // namespace
}  // namespace kt::server
