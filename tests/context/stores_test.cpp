#include <gtest/gtest.h>

#include "context/macro_store.h"
#include "context/profile_store.h"
#include "temp_dir.h"

namespace kt::context {
namespace {

struct StoreFixture : ::testing::Test {
  testing::TempDir dir;
  std::unique_ptr<KvStore> kv = std::make_unique<KvStore>(dir / "store.sqlite3");

  void reopen() {
    kv.reset();
    kv = std::make_unique<KvStore>(dir / "store.sqlite3");
  }
  Json stored(const std::string& key) { return Json::parse(kv->get(key).value()); }
};

Json threeProfiles(int active) {
  Json list = Json::array();
  for (int i = 0; i < 3; ++i) list.push_back({{"name", "p" + std::to_string(i)}, {"active", i == active}, {"mouseKeys", Json::array()}});
  return list;
}

using ProfileStoreTest = StoreFixture;

TEST_F(ProfileStoreTest, FirstUseStartsFromTheBuiltInListAndWritesItAtOnce) {
  ProfileStore profiles(*kv);
  EXPECT_FALSE(profiles.initProfiles("KT508WX"));
  ASSERT_EQ(profiles.profiles().size(), 1u);
  EXPECT_EQ(profiles.profiles()[0]["name"], "onboardConfig");
  EXPECT_EQ(profiles.profiles()[0]["active"], true);
  EXPECT_EQ(profiles.profiles()[0]["mouseKeys"].size(), 10u);
  EXPECT_EQ(profiles.profiles()[0]["mouseKeys"][9]["code1"], 97);
  EXPECT_FALSE(profiles.profiles()[0]["defaultConfig"].contains("wakeup_flag"));
  EXPECT_EQ(stored("kx_mouse_profiles_KT508WX"), profiles.profiles());

  // A second store finds the stored list.
  ProfileStore again(*kv);
  EXPECT_TRUE(again.initProfiles("KT508WX"));
  EXPECT_EQ(again.lastLoadOutcome(), LoadOutcome::Stored);
}

TEST_F(ProfileStoreTest, CreatedProfileIsAnIndependentInactiveCopy) {
  ProfileStore profiles(*kv);
  profiles.initProfiles("KT508WX");
  profiles.createProfile("work", 0);
  ASSERT_EQ(profiles.profiles().size(), 2u);
  EXPECT_EQ(profiles.profiles()[1]["name"], "work");
  EXPECT_EQ(profiles.profiles()[1]["active"], false);
  EXPECT_EQ(profiles.profiles()[1]["mouseKeys"], profiles.profiles()[0]["mouseKeys"]);

  Json keys = profiles.profiles()[1]["mouseKeys"];
  keys[0]["code1"] = 2;
  profiles.updateMouseKeys(1, keys);
  EXPECT_EQ(profiles.profiles()[0]["mouseKeys"][0]["code1"], 1);
  EXPECT_EQ(builtinProfileList()[0]["mouseKeys"][0]["code1"], 1);
  EXPECT_EQ(stored("kx_mouse_profiles_KT508WX")[1]["mouseKeys"][0]["code1"], 2);
}

TEST_F(ProfileStoreTest, DeletingTheActiveProfileActivatesANeighbour) {
  struct Case {
    int count, active, deleted, expectedActive;
  };
  for (auto c : {Case{3, 2, 2, 1}, Case{3, 0, 0, 0}, Case{3, 1, 1, 0}, Case{3, 0, 2, 0}}) {
    ProfileStore profiles(*kv);
    profiles.initProfiles("KT508WX");
    Json list = threeProfiles(c.active);
    list.erase(list.begin() + c.count, list.end());
    profiles.setProfiles(list);
    profiles.delProfile(c.deleted);
    ASSERT_EQ(profiles.profiles().size(), static_cast<std::size_t>(c.count - 1));
    for (int i = 0; i < c.count - 1; ++i)
      EXPECT_EQ(profiles.profiles()[i]["active"], i == c.expectedActive) << "deleting " << c.deleted << " of active " << c.active;
  }
}

TEST_F(ProfileStoreTest, TheLastProfileAndNonListsAreRefused) {
  ProfileStore profiles(*kv);
  profiles.initProfiles("KT508WX");
  EXPECT_THROW(profiles.delProfile(0), std::logic_error);
  EXPECT_THROW(profiles.setProfiles(Json{{"name", "not a list"}}), std::invalid_argument);
  EXPECT_EQ(profiles.profiles(), builtinProfileList());
  EXPECT_EQ(stored("kx_mouse_profiles_KT508WX"), builtinProfileList());
}

TEST_F(ProfileStoreTest, ActivationChangeAndOutOfRangeUpdates) {
  ProfileStore profiles(*kv);
  profiles.initProfiles("KT508WX");
  profiles.setProfiles(threeProfiles(-1));
  // None active: the first becomes active.
  EXPECT_EQ(profiles.currentProfile()["name"], "p0");
  EXPECT_EQ(profiles.profiles()[0]["active"], true);

  profiles.activeProfile(2);
  EXPECT_EQ(profiles.currentProfilePosition(), 2u);
  EXPECT_EQ(profiles.profiles()[0]["active"], false);

  profiles.changeProfile(1, Json{{"name", "imported"}, {"active", false}});
  EXPECT_EQ(profiles.currentProfile()["name"], "imported");
  EXPECT_EQ(profiles.profiles()[2]["active"], false);

  auto before = profiles.profiles();
  profiles.updateMouseConfig(5, Json{{"dpi_index", 1}});
  profiles.updateMouseKeys(3, Json::array());
  EXPECT_EQ(profiles.profiles(), before);
}

TEST_F(ProfileStoreTest, StoredListKeepsMemberOrderAndUnknownMembersAcrossRestart) {
  const std::string text =
      R"([{"zeta":1,"name":"mine","active":true,"defaultConfig":{"sleep_light":3,"dpi_index":0,"future":"x"},"mouseKeys":[]}])";
  kv->set("kx_mouse_profiles_KT508WX", text);
  reopen();
  ProfileStore profiles(*kv);
  EXPECT_TRUE(profiles.initProfiles("KT508WX"));
  profiles.renameProfile(0, "renamed");
  reopen();
  EXPECT_EQ(kv->get("kx_mouse_profiles_KT508WX").value(),
            R"([{"zeta":1,"name":"renamed","active":true,"defaultConfig":{"sleep_light":3,"dpi_index":0,"future":"x"},"mouseKeys":[]}])");
}

TEST_F(ProfileStoreTest, DamagedStoredValueIsKeptAsideAndTheBuiltInListUsed) {
  for (std::string bad : {"[{\"name\": ", "{\"name\":\"not a list\"}"}) {
    kv->set("kx_mouse_profiles_KT508WX", bad);
    ProfileStore profiles(*kv);
    EXPECT_FALSE(profiles.initProfiles("KT508WX"));
    EXPECT_EQ(profiles.lastLoadOutcome(), LoadOutcome::Damaged);
    EXPECT_EQ(profiles.profiles(), builtinProfileList());
  }
  // A second damage keeps the first copy.
  EXPECT_EQ(kv->get("kx_mouse_profiles_KT508WX.corrupt"), "[{\"name\": ");
  EXPECT_EQ(kv->get("kx_mouse_profiles_KT508WX.corrupt.2"), "{\"name\":\"not a list\"}");
  // Values that mean "nothing stored" are not damage.
  for (std::string none : {"null", "false", "0", "\"\""}) {
    kv->set("kx_mouse_profiles_B", none);
    ProfileStore profiles(*kv);
    EXPECT_FALSE(profiles.initProfiles("B"));
    EXPECT_EQ(profiles.lastLoadOutcome(), LoadOutcome::Missing) << none;
  }
}

using MacroStoreTest = StoreFixture;

TEST_F(MacroStoreTest, EditsAreStoredAndReturnedListsAreCopies) {
  MacroStore macros(*kv);
  EXPECT_TRUE(macros.initMacro("KT508WX").empty());
  EXPECT_FALSE(kv->get("macro_KT508WX"));
  macros.createMacro("Macro");
  EXPECT_TRUE(macros.checkName("Macro"));
  EXPECT_FALSE(macros.checkName("macro"));
  Json actions = Json::array({{{"id", "a"}, {"type", 1}, {"webCode", "KeyA"}, {"action", "keydown"}}});
  macros.changeMacroAction(0, actions);
  Json returned = macros.changeMacroType(0, 3);
  returned[0]["name"] = "changed outside";
  EXPECT_EQ(macros.macroList()[0]["name"], "Macro");
  EXPECT_EQ(macros.macroList()[0]["type"], 3);

  MacroStore again(*kv);
  Json loaded = again.initMacro("KT508WX");
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]["actions"], actions);
  EXPECT_EQ(loaded[0]["type"], 3);
}

TEST_F(MacroStoreTest, DeletedLastMacroStaysDeleted) {
  MacroStore macros(*kv);
  macros.initMacro("KT508WX");
  macros.createMacro("only");
  macros.deleteMacro(0);
  EXPECT_TRUE(macros.macroList().empty());
  MacroStore again(*kv);
  EXPECT_TRUE(again.initMacro("KT508WX").empty());
  EXPECT_TRUE(again.macroList().empty());
}

TEST_F(MacroStoreTest, AnotherProductNeverInheritsTheMacros) {
  MacroStore macros(*kv);
  macros.initMacro("A");
  macros.createMacro("from A");
  EXPECT_TRUE(macros.initMacro("B").empty());
  EXPECT_TRUE(macros.macroList().empty());
  macros.createMacro("from B");
  EXPECT_EQ(stored("macro_B").size(), 1u);
  EXPECT_EQ(stored("macro_A")[0]["name"], "from A");
}

TEST_F(MacroStoreTest, DamagedLibraryIsKeptAsideAndAnEmptyOneUsed) {
  kv->set("macro_KT508WX", "[{oops");
  MacroStore macros(*kv);
  EXPECT_TRUE(macros.initMacro("KT508WX").empty());
  EXPECT_EQ(macros.lastLoadOutcome(), LoadOutcome::Damaged);
  EXPECT_EQ(kv->get("macro_KT508WX.corrupt"), "[{oops");
}

}  // namespace
}  // namespace kt::context

namespace kt::context {
namespace {

TEST(FactoryDefaults, TheBuiltinProfileListIsTheOneProductsStartFrom) {
  const auto& list = builtinProfileList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "onboardConfig");
  EXPECT_EQ(list[0]["active"], true);
  const Json config = {{"report_rate", 3},    {"dpi_index", 2},      {"dpi_flag", 6},         {"dpi_count", 6},
                       {"dpi1_value", 800},   {"dpi2_value", 1600},  {"dpi3_value", 2400},    {"dpi4_value", 3200},
                       {"dpi5_value", 5000},  {"dpi6_value", 12000}, {"scroll_flag", 0},      {"lod_value", 1},
                       {"sensor_flag", 53},   {"key_respond", 8},    {"sleep_light", 10},     {"highspeed_mode", 0}};
  EXPECT_EQ(list[0]["defaultConfig"], config) << "no light_mode, wakeup_flag or move_light_flag";
  struct Row {
    const char *keyName, *lang;
    int type, code1;
  };
  const Row rows[] = {{"leftButton", "102", 32, 1},          {"rightButton", "104", 32, 2},
                      {"middleButton", "105", 32, 4},        {"backward", "107", 32, 8},
                      {"forward", "106", 32, 16},            {"110_dpi", "110_dpi", 33, 85},
                      {"108", "108", 33, 170},               {"109", "109", 33, 170},
                      {"111_dpisubtract", "111_dpisubtract", 33, 170}, {"fireKey", "fireKey", 33, 97}};
  const auto& keys = list[0]["mouseKeys"];
  ASSERT_EQ(keys.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Json expected = {{"index", i},        {"keyValue", i},      {"keyName", rows[i].keyName}, {"lang", rows[i].lang},
                           {"type", rows[i].type}, {"code1", rows[i].code1}, {"code2", 0},           {"code3", 0}};
    EXPECT_EQ(keys[i], expected) << i;
  }
}

}  // namespace
}  // namespace kt::context
