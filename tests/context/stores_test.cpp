/*
 * Tests the profile and macro stores on top of a real KvStore. Each test loads a product's list
 * with initProfiles or initMacro, edits it through the store's methods, and then compares the list
 * in memory with the JSON kept under the product's key. Building a second store on the same
 * KvStore stands for a restart, since it sees only what was written. The load tests plant raw text
 * under the key first, to show what is kept, replaced or set aside, and a last test pins down the
 * built-in profile list.
 */
#include <gtest/gtest.h>

#include "context/macro_store.h"
#include "context/profile_store.h"
#include "temp_dir.h"

namespace kt::context {
namespace {

struct StoreFixture : ::testing::Test {
  testing::TempDir dir;
  // Held by pointer so that reopen() can replace it, and declared after dir so that the database
  // is closed before the folder object is destroyed.
  std::unique_ptr<KvStore> kv = std::make_unique<KvStore>(dir / "store.sqlite3");

  void reopen() {
    // The old connection must be closed before the next line opens the file again; assigning
    // directly would have both open at once. A profile or macro store built on the old object must
    // not be used after this.
    kv.reset();
    kv = std::make_unique<KvStore>(dir / "store.sqlite3");
  }
  // value() throws when the key is missing, so a value that was never written fails the test
  // instead of comparing as empty.
  Json stored(const std::string& key) { return Json::parse(kv->get(key).value()); }
};

// The lists in their stored form.
Json listOf(const ProfileStore& store) { return kt::recordJson(store.profiles()); }
Json listOf(const MacroList& list) { return kt::recordJson(list); }

// Gives p0, p1 and p2 with at most one active; a position outside 0 to 2, such as -1, leaves none
// active.
Json threeProfiles(int active) {
  Json list = Json::array();
  for (int i = 0; i < 3; ++i)
    list.push_back({{"name", "p" + std::to_string(i)}, {"active", i == active}, {"mouseKeys", Json::array()}});
  return list;
}

using ProfileStoreTest = StoreFixture;

TEST_F(ProfileStoreTest, FirstUseStartsFromTheBuiltInListAndWritesItAtOnce) {
  ProfileStore profiles(*kv);
  // The result tells whether a stored list was used, so it is false on first use and true for the
  // second store below.
  EXPECT_FALSE(profiles.initProfiles("KT508WX"));
  ASSERT_EQ(listOf(profiles).size(), 1u);
  EXPECT_EQ(listOf(profiles)[0]["name"], "onboardConfig");
  EXPECT_EQ(listOf(profiles)[0]["active"], true);
  EXPECT_EQ(listOf(profiles)[0]["mouseKeys"].size(), 10u);
  EXPECT_EQ(listOf(profiles)[0]["mouseKeys"][9]["code1"], 97);
  EXPECT_FALSE(listOf(profiles)[0]["defaultConfig"].contains("wakeup_flag"));
  // No edit has been made yet, so the load itself must have written the list.
  EXPECT_EQ(stored("kx_mouse_profiles_KT508WX"), listOf(profiles));

  // A second store finds the stored list.
  ProfileStore again(*kv);
  EXPECT_TRUE(again.initProfiles("KT508WX"));
  EXPECT_EQ(again.lastLoadOutcome(), LoadOutcome::Stored);
}

TEST_F(ProfileStoreTest, CreatedProfileIsAnIndependentInactiveCopy) {
  ProfileStore profiles(*kv);
  profiles.initProfiles("KT508WX");
  profiles.createProfile("work", 0);
  ASSERT_EQ(listOf(profiles).size(), 2u);
  EXPECT_EQ(listOf(profiles)[1]["name"], "work");
  EXPECT_EQ(listOf(profiles)[1]["active"], false);
  EXPECT_EQ(listOf(profiles)[1]["mouseKeys"], listOf(profiles)[0]["mouseKeys"]);

  // listOf builds new JSON on each call, so changing this copy does nothing to the store until
  // updateMouseKeys hands it back.
  Json keys = listOf(profiles)[1]["mouseKeys"];
  keys[0]["code1"] = 2;
  profiles.updateMouseKeys(1, device::mouseKeysFromJson(keys));
  // If the copy shared its keys with the source, this 1 would have become 2. The next check guards
  // the built-in list the same way, because a change there would reach every later first use.
  EXPECT_EQ(listOf(profiles)[0]["mouseKeys"][0]["code1"], 1);
  EXPECT_EQ(builtinProfileList()[0].mouseKeys->at(0).code1, 1);
  EXPECT_EQ(stored("kx_mouse_profiles_KT508WX")[1]["mouseKeys"][0]["code1"], 2);
}

TEST_F(ProfileStoreTest, DeletingTheActiveProfileActivatesANeighbour) {
  struct Case {
    // expectedActive is a position in the list after the deletion, when everything behind the
    // deleted profile has moved up by one.
    int count, active, deleted, expectedActive;
  };
  // The profile before the deleted one takes over: deleting 2 activates 1, and deleting 1
  // activates 0. Deleting 0 has none before it, so the old p1, now at 0, becomes active. In the
  // last case an inactive profile goes and the active one stays.
  for (auto c : {Case{3, 2, 2, 1}, Case{3, 0, 0, 0}, Case{3, 1, 1, 0}, Case{3, 0, 2, 0}}) {
    ProfileStore profiles(*kv);
    profiles.initProfiles("KT508WX");
    Json list = threeProfiles(c.active);
    list.erase(list.begin() + c.count, list.end());
    // All cases share one database, so this replaces what the previous case left there.
    profiles.setProfiles(profileListFromJson(list));
    profiles.delProfile(c.deleted);
    ASSERT_EQ(listOf(profiles).size(), static_cast<std::size_t>(c.count - 1));
    // Looks at every remaining profile, so two active ones fail as surely as none.
    for (int i = 0; i < c.count - 1; ++i)
      EXPECT_EQ(listOf(profiles)[i]["active"], i == c.expectedActive)
          << "deleting " << c.deleted << " of active " << c.active;
  }
}

TEST_F(ProfileStoreTest, TheLastProfileIsNeverDeleted) {
  ProfileStore profiles(*kv);
  profiles.initProfiles("KT508WX");
  // The refusal has to come before any change: the list in memory and the stored one are both
  // compared with the built-in list afterwards.
  EXPECT_THROW(profiles.delProfile(0), std::logic_error);
  EXPECT_EQ(profiles.profiles(), builtinProfileList());
  EXPECT_EQ(stored("kx_mouse_profiles_KT508WX"), kt::recordJson(builtinProfileList()));
}

TEST_F(ProfileStoreTest, ActivationChangeAndOutOfRangeUpdates) {
  ProfileStore profiles(*kv);
  profiles.initProfiles("KT508WX");
  profiles.setProfiles(profileListFromJson(threeProfiles(-1)));
  // None active: the first becomes active.
  EXPECT_EQ(profiles.currentProfile().name, "p0");
  // The fallback is recorded in the list as a mark, not merely returned.
  EXPECT_EQ(listOf(profiles)[0]["active"], true);

  profiles.activeProfile(2);
  EXPECT_EQ(profiles.currentProfilePosition(), 2u);
  EXPECT_EQ(listOf(profiles)[0]["active"], false);

  // The new profile says it is inactive, yet it becomes the current one and p2 loses its mark:
  // changeProfile activates the position it replaces.
  profiles.changeProfile(1, Json{{"name", "imported"}, {"active", false}}.get<Profile>());
  EXPECT_EQ(profiles.currentProfile().name, "imported");
  EXPECT_EQ(listOf(profiles)[2]["active"], false);

  auto before = listOf(profiles);
  // The list has positions 0 to 2, so 5 and 3 are both outside, 3 being the first that is. Such
  // updates are ignored without an exception and without growing the list.
  profiles.updateMouseConfig(5, device::MouseConfig{});
  profiles.updateMouseKeys(3, {});
  EXPECT_EQ(listOf(profiles), before);
}

TEST_F(ProfileStoreTest, StoredListKeepsMemberOrderAndUnknownMembersAcrossRestart) {
  // The second profile has parts this version cannot read: they stay as they were.
  const std::string text =
      R"([{"zeta":1,"name":"mine","active":true,"defaultConfig":{"sleep_light":3,"dpi_index":0,"future":"x"},"mouseKeys":[]},)"
      R"({"active":"yes","mouseKeys":"later","defaultConfig":5,"name":7}])";
  kv->set("kx_mouse_profiles_KT508WX", text);
  reopen();
  ProfileStore profiles(*kv);
  EXPECT_TRUE(profiles.initProfiles("KT508WX"));
  // The second profile's "active":"yes" is not the boolean true, so it does not count as active.
  EXPECT_EQ(profiles.activeProfilePosition(), 0u);
  // A part of the wrong type reads as absent in the typed profile, while its original JSON is kept
  // for writing back.
  EXPECT_FALSE(profiles.profiles()[1].mouseKeys);
  EXPECT_FALSE(profiles.profiles()[1].defaultConfig);
  // Any edit writes the whole list again, so this rename is what would lose or reorder members if
  // the store did not keep them.
  profiles.renameProfile(0, "renamed");
  reopen();
  EXPECT_EQ(
      kv->get("kx_mouse_profiles_KT508WX").value(),
      R"([{"zeta":1,"name":"renamed","active":true,"defaultConfig":{"sleep_light":3,"dpi_index":0,"future":"x"},"mouseKeys":[]},)"
      R"({"active":"yes","mouseKeys":"later","defaultConfig":5,"name":7}])");
  // Making the second one active writes its mark in place.
  ProfileStore again(*kv);
  again.initProfiles("KT508WX");
  again.activeProfile(1);
  EXPECT_EQ(stored("kx_mouse_profiles_KT508WX")[0]["active"], false);
  EXPECT_EQ(stored("kx_mouse_profiles_KT508WX")[1].dump(),
            R"({"active":true,"mouseKeys":"later","defaultConfig":5,"name":7})");
}

TEST_F(ProfileStoreTest, DamagedStoredValueIsKeptAsideAndTheBuiltInListUsed) {
  // Not JSON, not a list, a list of something else than profiles.
  for (std::string bad : {"[{\"name\": ", "{\"name\":\"not a list\"}", "[{\"name\":\"a\"},7]"}) {
    // Overwrites the same key on each round, so three damaged values in turn need three separate
    // copies.
    kv->set("kx_mouse_profiles_KT508WX", bad);
    ProfileStore profiles(*kv);
    // Damaged and missing data both give false here; only lastLoadOutcome tells them apart.
    EXPECT_FALSE(profiles.initProfiles("KT508WX"));
    EXPECT_EQ(profiles.lastLoadOutcome(), LoadOutcome::Damaged);
    EXPECT_EQ(profiles.profiles(), builtinProfileList());
  }
  // A second damage keeps the first copy.
  EXPECT_EQ(kv->get("kx_mouse_profiles_KT508WX.corrupt"), "[{\"name\": ");
  EXPECT_EQ(kv->get("kx_mouse_profiles_KT508WX.corrupt.2"), "{\"name\":\"not a list\"}");
  EXPECT_EQ(kv->get("kx_mouse_profiles_KT508WX.corrupt.3"), "[{\"name\":\"a\"},7]");
  // Values that mean "nothing stored" are not damage.
  for (std::string none : {"null", "false", "0", "\"\""}) {
    // The last of these is the JSON text of an empty string, two quote characters, not an empty
    // stored value.
    kv->set("kx_mouse_profiles_B", none);
    ProfileStore profiles(*kv);
    EXPECT_FALSE(profiles.initProfiles("B"));
    EXPECT_EQ(profiles.lastLoadOutcome(), LoadOutcome::Missing) << none;
  }
}

using MacroStoreTest = StoreFixture;

TEST_F(MacroStoreTest, EditsAreStored) {
  MacroStore macros(*kv);
  EXPECT_TRUE(macros.initMacro("KT508WX").empty());
  // Unlike the profile list, an empty macro library is not written on first use; the key appears
  // with the first edit.
  EXPECT_FALSE(kv->get("macro_KT508WX"));
  macros.createMacro("Macro");
  // True means that the name is already in use, and case counts.
  EXPECT_TRUE(macros.checkName("Macro"));
  EXPECT_FALSE(macros.checkName("macro"));
  Json actions = Json::array({{{"id", "a"}, {"type", 1}, {"webCode", "KeyA"}, {"action", "keydown"}}});
  // The actions are wrapped in a nameless macro because macroLibraryFromJson converts whole
  // libraries; only the actions are then taken out.
  macros.changeMacroAction(0, device::macroLibraryFromJson(Json::array({{{"actions", actions}}}))[0].actions);
  macros.changeMacroType(0, 3);
  EXPECT_EQ(macros.macroList()[0].name, "Macro");
  EXPECT_EQ(macros.macroList()[0].type, 3);

  MacroStore again(*kv);
  // This store has no part in the edits above, so whatever it returns was written by them.
  Json loaded = listOf(again.initMacro("KT508WX"));
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]["actions"], actions);
  EXPECT_EQ(loaded[0]["type"], 3);
}

TEST_F(MacroStoreTest, DeletedLastMacroStaysDeleted) {
  MacroStore macros(*kv);
  macros.initMacro("KT508WX");
  macros.createMacro("only");
  // The now empty list has to be written too, or the next store would load "only" again.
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
  // The same object switches products. Nothing is stored for B, and the macros held for A must
  // still be dropped, or the next edit would save them under macro_B.
  EXPECT_TRUE(macros.initMacro("B").empty());
  EXPECT_TRUE(macros.macroList().empty());
  macros.createMacro("from B");
  EXPECT_EQ(stored("macro_B").size(), 1u);
  EXPECT_EQ(stored("macro_A")[0]["name"], "from A");
}

TEST_F(MacroStoreTest, DamagedLibraryIsKeptAsideAndAnEmptyOneUsed) {
  // Not JSON; a list holding something else than macros; a macro whose events are no list.
  const std::string bad[] = {"[{oops", R"([{"name":"a","type":0,"actions":[]},"b"])", R"([{"name":"a","actions":{}}])"};
  for (const auto& text : bad) {
    kv->set("macro_KT508WX", text);
    MacroStore macros(*kv);
    // One bad entry spoils the whole library: the second text begins with a valid macro, and that
    // is not loaded either.
    EXPECT_TRUE(macros.initMacro("KT508WX").empty()) << text;
    EXPECT_EQ(macros.lastLoadOutcome(), LoadOutcome::Damaged) << text;
  }
  EXPECT_EQ(kv->get("macro_KT508WX.corrupt"), bad[0]);
  // The number counts the copies under this key: the first has none, the second ends in .2 and
  // this one in .3.
  EXPECT_EQ(kv->get("macro_KT508WX.corrupt.3"), bad[2]);
  // The empty library took its place: loading again finds no damage and keeps no other copy.
  MacroStore again(*kv);
  again.initMacro("KT508WX");
  EXPECT_EQ(again.lastLoadOutcome(), LoadOutcome::Stored);
  EXPECT_FALSE(kv->get("macro_KT508WX.corrupt.4"));
}

// However long a stored library is, the mouse's 32 macros are what is read: the rest is kept
// aside as written (even what is no macro), said once, and not found again.
TEST_F(MacroStoreTest, ALibraryBeyondThirtyTwoMacrosKeepsTheRestAside) {
  std::string text = "[";
  // Numbered names show where the list was cut: m0 to m31 are read, and m32 is the first one set
  // aside.
  for (int i = 0; i < 200000; ++i)
    text += (i ? "," : "") + std::string(R"({"name":"m)") + std::to_string(i) + R"(","type":0,"actions":[]})";
  text += R"(,"not a macro"])";
  kv->set("macro_KT508WX", text);
  MacroStore macros(*kv);
  const auto& list = macros.initMacro("KT508WX");
  // A string among the macros counts as damage in a short library, as the test above shows, but
  // here it lies beyond the first 32 and does not affect the load.
  EXPECT_EQ(macros.lastLoadOutcome(), LoadOutcome::Stored);
  ASSERT_EQ(list.size(), 32u);
  EXPECT_EQ(list.back().name, "m31");
  EXPECT_EQ(stored("macro_KT508WX").size(), 32u);
  EXPECT_EQ(macros.lastSetAside().key, "macro_KT508WX.beyond32");
  // 200000 macros less the 32 kept leaves 199968, and the closing string makes 199969.
  EXPECT_EQ(macros.lastSetAside().count, 200000u - 32u + 1u);
  const auto aside = stored("macro_KT508WX.beyond32");
  EXPECT_EQ(aside.front()["name"], "m32");
  EXPECT_EQ(aside.back(), "not a macro");

  MacroStore again(*kv);
  // The first load cut the stored list to 32, so this one finds nothing beyond the limit and
  // writes no second copy.
  EXPECT_EQ(again.initMacro("KT508WX").size(), 32u);
  EXPECT_EQ(again.lastSetAside().count, 0u);
  EXPECT_FALSE(kv->get("macro_KT508WX.beyond32.2"));
}

TEST_F(MacroStoreTest, StoredLibraryKeepsMemberOrderAndUnknownMembers) {
  const std::string text =
      R"([{"zeta":[1],"type":2,"name":"m","actions":[{"delay":5,"id":"d","type":2,"action":"","x":null}],"colour":"red"}])";
  kv->set("macro_KT508WX", text);
  MacroStore macros(*kv);
  ASSERT_EQ(macros.initMacro("KT508WX").size(), 1u);
  // The known member is readable even though its action also holds an "x" that has to survive the
  // rename below.
  EXPECT_EQ(macros.macroList()[0].actions.at(0).delay, 5);
  macros.changeMacroName(0, "n");
  EXPECT_EQ(
      kv->get("macro_KT508WX").value(),
      R"([{"zeta":[1],"type":2,"name":"n","actions":[{"delay":5,"id":"d","type":2,"action":"","x":null}],"colour":"red"}])");
}

}  // namespace
}  // namespace kt::context

namespace kt::context {
namespace {

TEST(FactoryDefaults, TheBuiltinProfileListIsTheOneProductsStartFrom) {
  const Json list = kt::recordJson(builtinProfileList());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "onboardConfig");
  EXPECT_EQ(list[0]["active"], true);
  // The whole object is compared, so a member too many fails just as a missing or changed one
  // does.
  const Json config = {{"report_rate", 3},   {"dpi_index", 2},      {"dpi_flag", 6},      {"dpi_count", 6},
                       {"dpi1_value", 800},  {"dpi2_value", 1600},  {"dpi3_value", 2400}, {"dpi4_value", 3200},
                       {"dpi5_value", 5000}, {"dpi6_value", 12000}, {"scroll_flag", 0},   {"lod_value", 1},
                       {"sensor_flag", 53},  {"key_respond", 8},    {"sleep_light", 10},  {"highspeed_mode", 0}};
  EXPECT_EQ(list[0]["defaultConfig"], config) << "no light_mode, wakeup_flag or move_light_flag";
  struct Row {
    const char *keyName, *lang;
    int type, code1;
  };
  const Row rows[] = {
      {"leftButton", "102", 32, 1},  {"rightButton", "104", 32, 2}, {"middleButton", "105", 32, 4},
      {"backward", "107", 32, 8},    {"forward", "106", 32, 16},    {"110_dpi", "110_dpi", 33, 85},
      {"108", "108", 33, 170},       {"109", "109", 33, 170},       {"111_dpisubtract", "111_dpisubtract", 33, 170},
      {"fireKey", "fireKey", 33, 97}};
  const auto& keys = list[0]["mouseKeys"];
  // An ASSERT, because the loop below indexes keys by the rows and must not run past a shorter
  // list.
  ASSERT_EQ(keys.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // Only name, lang, type and code1 vary from row to row. Index and keyValue both equal the
    // position, and code2 and code3 are 0 throughout; fireKey, for example, has 9, 9, type 33 and
    // code1 97.
    const Json expected = {{"index", i},
                           {"keyValue", i},
                           {"keyName", rows[i].keyName},
                           {"lang", rows[i].lang},
                           {"type", rows[i].type},
                           {"code1", rows[i].code1},
                           {"code2", 0},
                           {"code3", 0}};
    EXPECT_EQ(keys[i], expected) << i;
  }
}

}  // namespace
}  // namespace kt::context
