// The profile panel against the simulated mouse and a real store.
#include "views/settings/profile_view_model.h"

#include "settings_fixture.h"
#include "views/settings/import_refusal.h"
#include "views/settings/dpi_view_model.h"
#include "views/settings/performance_view_model.h"

namespace kt::views {
namespace {

using testing::dpiAt;
using testing::SettingsFixture;
using namespace std::chrono_literals;

// Starts connected, with one profile in the list, the onboard one, in use at position 0. Profiles
// a test adds follow from position 1. The list has to be loaded by the connection before a test
// counts positions.
struct ProfileFixture : SettingsFixture {
  ProfileViewModel* panel = nullptr;
  explicit ProfileFixture(std::string lang = "en_US") : SettingsFixture(sim::SimModel::Wired, lang) {
    connect();
    panel = &view<ProfileViewModel>();
    settle();
  }
  // The list in its stored form.
  Json profiles() { return kt::recordJson(ctx().profile().profiles()); }
  // Writes the list straight to the context, past the panel's checks, so a test can store values
  // that an import would refuse. profiles() returns a copy; editing that copy changes nothing
  // until it is passed here.
  void setProfiles(const Json& list) { ctx().profile().setProfiles(context::profileListFromJson(list)); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& p : profiles()) out.push_back(p["name"]);
    return out;
  }
  // Positions follow the order of the names. The creation notices are dropped, so a later
  // lastNotice() reports only what the test itself did.
  void addProfiles(std::initializer_list<const char*> list) {
    for (const char* n : list) ASSERT_EQ(panel->createProfile(n), std::nullopt) << n;
    clearNotices();
  }
  // Joins the newest notice as "title / description", for example "Import fail / Max limit", or
  // gives the title alone when there is no description. With no notice it returns "(none)", since
  // back() on an empty vector is undefined.
  std::string lastNotice() {
    auto all = notices();
    if (all.empty()) return "(none)";
    const auto& n = all.back();
    return n.description.empty() ? n.title : n.title + " / " + n.description;
  }
};

TEST(ProfilePanel, CreateCopiesTheProfileInUseAndNotifies) {
  ProfileFixture f;
  // nullopt means the profile was created; otherwise the returned text is the reason for the
  // refusal.
  EXPECT_EQ(f.panel->createProfile("Game"), std::nullopt);
  ASSERT_EQ(f.names(), (std::vector<std::string>{"onboardConfig", "Game"}));
  EXPECT_FALSE(f.profiles()[1]["active"].get<bool>());
  EXPECT_EQ(f.profiles()[1]["defaultConfig"], f.profiles()[0]["defaultConfig"]);
  EXPECT_EQ(f.lastNotice(), "Configuration created successfully");
  EXPECT_EQ(f.notices().back().durationMs, 3000);

  // Refused names change nothing and say why.
  EXPECT_EQ(f.panel->createProfile("a/b"), std::string(context::kSpecialCharsText));
  EXPECT_EQ(f.panel->createProfile("   "), "The name cannot be left blank");
  EXPECT_EQ(f.panel->createProfile("Game"), "The name already exists, please re-enter");
  // Twenty-one characters, one over the limit. The check gives the same kind of answer as
  // createProfile without creating anything.
  EXPECT_EQ(f.panel->checkCreateName(std::string(21, 'x')), "Configuration name length should be 1-20 characters");
  EXPECT_EQ(f.names().size(), 2u);
}

TEST(ProfilePanel, AtTheLimitCreateAndImportAreRefused) {
  ProfileFixture f;
  // The onboard profile counts towards the limit: one plus these five makes six, and the seventh
  // is refused.
  f.addProfiles({"p1", "p2", "p3", "p4", "p5"});
  EXPECT_EQ(f.panel->toJson({"full"})["full"], true);
  EXPECT_TRUE(f.panel->createProfile("p6").has_value());
  // Exporting still works at the limit, and the text is a valid file, so only the full list can be
  // the cause of the refusal.
  auto text = f.panel->exportProfile(1).text;
  f.panel->importText(text);
  EXPECT_EQ(f.lastNotice(), "Import fail / Max limit");
  EXPECT_EQ(f.names().size(), 6u);
}

TEST(ProfilePanel, RenameAllowsAnyCharacterButNotAnotherProfilesName) {
  ProfileFixture f;
  f.addProfiles({"Game", "Work"});
  // Renaming is looser than creating: createProfile refuses "a/b", renameProfile takes it. Length
  // and duplicates are still checked.
  EXPECT_EQ(f.panel->renameProfile(1, "a/b"), std::nullopt);
  EXPECT_EQ(f.lastNotice(), "Name modification successful");
  EXPECT_EQ(f.panel->renameProfile(1, "Work"), "IsHave");
  EXPECT_EQ(f.panel->checkRenameName(1, ""), "Configuration name length should be 1-20 characters");
  EXPECT_EQ(f.names(), (std::vector<std::string>{"onboardConfig", "a/b", "Work"}));
  // Position 0 exists but its name is fixed, hence invalid_argument; position 9 is past the end of
  // the list, hence out_of_range.
  EXPECT_THROW(f.panel->renameProfile(0, "x"), std::invalid_argument);
  EXPECT_THROW(f.panel->renameProfile(9, "x"), std::out_of_range);
}

TEST(ProfilePanel, DeleteRefusesTheProfileInUseAndKeepsTheIndexOnItsProfile) {
  ProfileFixture f;
  f.addProfiles({"p1", "p2", "p3"});
  f.panel->switchProfile(3);
  f.settle();
  ASSERT_EQ(f.ctx().state().profileIndex, 3);

  EXPECT_FALSE(f.panel->requestDelete(3));
  EXPECT_EQ(f.lastNotice(), "Can't delete in-use configuration schemes");
  // Deleting checks for itself as well: called without regard to the refused request, it leaves
  // all four profiles and does not throw.
  f.panel->delProfile(3);
  EXPECT_EQ(f.names().size(), 4u);

  // Removing position 1 moves p3 from position 3 to 2. The active index has to move with it, or it
  // would point past the three remaining profiles.
  f.panel->delProfile(1);
  f.settle();
  EXPECT_EQ(f.lastNotice(), "Deleted");
  EXPECT_EQ(f.names(), (std::vector<std::string>{"onboardConfig", "p2", "p3"}));
  EXPECT_EQ(f.ctx().state().profileIndex, 2);

  // Later settings changes land in the same profile as before.
  f.view<PerformanceViewModel>().releaseSleep(42);
  f.settle();
  EXPECT_EQ(f.profiles()[2]["defaultConfig"]["sleep_light"], 42);
  EXPECT_NE(f.profiles()[1]["defaultConfig"]["sleep_light"], 42);
  EXPECT_THROW(f.panel->delProfile(0), std::invalid_argument);
}

TEST(ProfilePanel, SwitchingSendsTheProfileAndShowsLoadingUntilTheMouseHasIt) {
  ProfileFixture f;
  f.addProfiles({"Game"});
  auto game = f.profiles()[1];
  // Makes Game differ from the profile in use, so that the frame and the DPI view show which
  // profile they came from. dpi_index counts from 0, so this selects the first stage.
  game["defaultConfig"]["dpi1_value"] = 1000;
  game["defaultConfig"]["dpi_index"] = 0;
  Json list = f.profiles();
  list[1] = game;
  f.setProfiles(list);
  // The view exists before the switch, so it has to follow the new record rather than read it when
  // first built.
  auto& dpi = f.view<DpiViewModel>();
  f.settle();
  f.mouse->clearWireLog();

  f.panel->switchProfile(1);
  // True as soon as switchProfile returns, before the loop has run. That is what lets the next
  // call be ignored instead of mixing two profiles' frames.
  EXPECT_TRUE(f.panel->switching());
  f.panel->switchProfile(0);  // ignored while the switch runs
  f.settle();
  EXPECT_FALSE(f.panel->switching());
  EXPECT_EQ(f.ctx().state().profileIndex, 1);
  EXPECT_TRUE(f.profiles()[1]["active"].get<bool>());
  EXPECT_FALSE(f.profiles()[0]["active"].get<bool>());
  ASSERT_EQ(f.mouse->wireLog().size(), 2u);
  EXPECT_EQ(f.mouse->wireLog()[0].at(1), 9);  // bindings, then settings
  EXPECT_EQ(dpiAt(f.mouse->wireLog()[1], 0), 1000);
  // The DPI view reads the profile's record.
  EXPECT_EQ(dpi.selected(), 0);
  EXPECT_EQ(dpi.stages()[0].dpiValue, 1000);

  // The profile already in use sends nothing.
  f.mouse->clearWireLog();
  f.panel->switchProfile(1);
  f.settle();
  EXPECT_TRUE(f.mouse->wireLog().empty());
}

TEST(ProfilePanel, ExportThenImportAddsTheNextFreeName) {
  ProfileFixture f;
  f.addProfiles({"Game", "Game(1)"});
  // Position 1 is "Game". With "Game" and "Game(1)" both taken, importing it has to count on to
  // "Game(2)".
  auto exported = f.panel->exportProfile(1);
  EXPECT_EQ(exported.fileName, "Game.json");
  EXPECT_EQ(exported.mediaType, "text/plain;charset=utf-8");
  EXPECT_EQ(
      exported.text.rfind(R"({"deviceModel":"KT508WX","profileData":{"name":"Game","active":false,"mouseKeys":[)", 0),
      0u);

  // The size of the whole file goes with each part; the two flags mark the first and the last
  // part.
  const auto size = static_cast<std::int64_t>(exported.text.size());
  // An import left unfinished (the page went away between parts) does not spoil the next one.
  f.panel->importPart(size, exported.text.substr(0, 25), true, false);
  // A part marked first drops the 25 characters already held. These 10 and the rest below then
  // make exactly the exported text; with the 25 kept in front it would not parse.
  f.panel->importPart(size, exported.text.substr(0, 10), true, false);
  // Nothing joins the list until the last part has come.
  EXPECT_EQ(f.names().size(), 3u);
  f.panel->importPart(size, exported.text.substr(10), false, true);
  EXPECT_EQ(f.lastNotice(), "Import successful");
  ASSERT_EQ(f.names(), (std::vector<std::string>{"onboardConfig", "Game", "Game(1)", "Game(2)"}));
  EXPECT_FALSE(f.profiles()[3]["active"].get<bool>());
  EXPECT_EQ(f.profiles()[3]["mouseKeys"], f.profiles()[1]["mouseKeys"]);

  // The onboard configuration comes back under its key, numbered.
  auto onboard = f.panel->exportProfile(0);
  // The file is named after the translated display name, while the text inside keeps the key. That
  // is why importing it gives "onboardConfig(1)".
  EXPECT_EQ(onboard.fileName, "Onboard configuration.json");
  f.panel->importText(onboard.text);
  EXPECT_EQ(f.names().back(), "onboardConfig(1)");
  // Only the plain key is translated; once numbered it is an ordinary name and shows as it is
  // stored.
  EXPECT_EQ(f.panel->displayName(f.ctx().profile().profiles().back()), "onboardConfig(1)");
}

TEST(ProfilePanel, ImportProblemsGiveTheirNotices) {
  ProfileFixture f;
  struct Case {
    std::string text;
    std::string notice;
  } cases[] = {
      {"this is not json", "Import fail / Fail type error"},
      {R"({"profileData":{"name":"x"}})", "Error type"},
      {R"({"deviceModel":"KT508WX USB DONGLE","profileData":{"name":"x"}})", "Not applicable"},
      {R"({"deviceModel":"KT508WX","profileData":[]})", "Import fail / Fail type error"},
      {std::string(500000, '{'), "Import fail / Fail type error"},
  };
  // A missing model and another product's model each have their own notice. Text that does not
  // parse and profile data of the wrong shape share the type error, as does the long run of
  // unclosed braces, which must end in a refusal and not in a crash.
  for (const auto& c : cases) {
    f.clearNotices();
    f.panel->importText(c.text);
    EXPECT_EQ(f.lastNotice(), c.notice) << c.text.substr(0, 60);
  }
  f.clearNotices();
  // Empty text counts as no import at all: neither a notice nor a profile.
  f.panel->importText("");
  EXPECT_TRUE(f.notices().empty());
  EXPECT_EQ(f.names().size(), 1u);
}

// In Chinese the refusal carries no member name of the file.
TEST(ProfilePanel, ImportRefusalsInChineseNameTheSettingInChinese) {
  const kt::i18n::Translator zh("zh_CN");
  // Each refusal holds the field, the value found and the accepted range after an empty first
  // member. "200-12000" is split at the dash for the sentence, and buttons count from 0, so
  // "button 1 code1" becomes the right button's code 1. With no value, as for button 0, the text
  // gives only the rule.
  const std::pair<kt::device::WriteRefused, std::string> cases[] = {
      {{"", "dpi2_value", "50000", "200-12000"}, "文件中“第 2 档 DPI”的值为 50000，鼠标只接受 200 至 12000"},
      {{"", "button 0", "", ""}, "文件给左键设定了其他功能；左键始终保持左键单击"},
      {{"", "button 3", "7", ""},
       "文件给后侧键设定了类型为 7 的功能；鼠标只接受按键、鼠标按键和功能、多媒体键、宏和 DPI 调节"},
      {{"", "button 1 code1", "300", "0-255"}, "文件中“右键代码 1”的值为 300，鼠标只接受 0 至 255"},
  };
  for (const auto& [refused, text] : cases)
    EXPECT_EQ(kt::views::importRefusalText(refused, zh, kt::device::fallbackCatalogEntry().buttons), text)
        << refused.field;
}

// A file holding a value the mouse cannot take is refused whole, and the notice names it.
TEST(ProfilePanel, ImportRefusesValuesTheMouseCannotTakeNamingThem) {
  ProfileFixture f;
  // config is the inside of the defaultConfig object, without braces; keys is a complete mouseKeys
  // array, and the member is left out when keys is empty.
  auto file = [](const std::string& name, const std::string& config, const std::string& keys = "") {
    return R"({"deviceModel":"KT508WX","profileData":{"name":")" + name + R"(","defaultConfig":{)" + config + "}" +
           (keys.empty() ? "" : R"(,"mouseKeys":)" + keys) + "}}";
  };
  // Only the first entry is wrong: the left button has code1 2 where its own click is 1. The other
  // four are acceptable, so the refusal can come from nothing else.
  const std::string fiveKeys =
      R"([{"index":0,"type":32,"code1":2},{"type":32,"code1":2},{"type":32,"code1":4},{"type":32,"code1":8},{"type":32,"code1":16}])";
  // The notices count stages from 1 while the file counts from 0: dpi_index 6 is reported as stage
  // 7, with 1 to 6 accepted. The polling rate keeps the file's own numbers, 0 to 3. The last name
  // is 21 letters long, one too many.
  struct Case {
    std::string text;
    std::string notice;
  } cases[] = {
      {file("big", R"("dpi_count":2,"dpi2_value":50000)"),
       "Import fail / DPI stage 2 is 50000 in the file; the mouse takes 200 to 12000"},
      {file("low", R"("dpi_count":1,"dpi1_value":50)"),
       "Import fail / DPI stage 1 is 50 in the file; the mouse takes 200 to 12000"},
      {file("rate", R"("report_rate":4)"),
       "Import fail / The polling rate (0 to 3 for 125 to 1000 Hz) is 4 in the file; the mouse takes 0 to 3"},
      {file("stage", R"("dpi_index":6)"),
       "Import fail / The selected DPI stage is 7 in the file; the mouse takes 1 to 6"},
      {file("count", R"("dpi_count":7)"),
       "Import fail / The number of DPI stages is 7 in the file; the mouse takes 1 to 6"},
      {file("left", "", fiveKeys),
       "Import fail / The file gives the left button another function; the left button always stays the left click"},
      {file(
           "kind", "",
           R"([{"index":0,"type":32,"code1":1},{"type":7,"code1":2},{"type":32,"code1":4},{"type":32,"code1":8},{"type":32,"code1":16}])"),
       "Import fail / Right button: the file gives it a function of kind 7; the mouse takes keys, mouse buttons and "
       "functions, "
       "multimedia keys, macros and DPI steps"},
      {file("abcdefghijklmnopqrstu", ""), "Import fail / Configuration name length should be 1-20 characters"},
  };
  for (const auto& c : cases) {
    f.clearNotices();
    f.panel->importText(c.text);
    EXPECT_EQ(f.lastNotice(), c.notice) << c.text;
    // One bad value refuses the whole file, so only the onboard profile is left after each case.
    EXPECT_EQ(f.names().size(), 1u) << c.text;
  }
  // Values at the ends of what the mouse takes are imported.
  f.clearNotices();
  // dpi_index 5 is accepted beside a dpi_count of 2: the index is held to the six possible stages,
  // not to the number in use.
  f.panel->importText(
      file("edges", R"("report_rate":3,"dpi_count":2,"dpi_index":5,"dpi1_value":200,"dpi2_value":12000)"));
  EXPECT_EQ(f.lastNotice(), "Import successful");
  EXPECT_EQ(f.names().size(), 2u);
}

TEST(ProfilePanel, FilesOverOneMebibyteAreRefusedUnread) {
  ProfileFixture f;
  // The announced size alone, one byte over the limit, is enough for the refusal; the part itself
  // is empty.
  f.panel->importPart(context::kMaxProfileFileBytes + 1, "", true, true);
  EXPECT_EQ(f.lastNotice(), "Import fail / Fail type error");
  // A file that grows past the limit while it is sent is refused as well.
  f.clearNotices();
  // Two parts of this length pass the limit together though neither does alone, and the announced
  // 100 bytes give no hint of it.
  std::string part(context::kMaxProfileFileBytes / 2 + 1, ' ');
  f.panel->importPart(100, part, true, false);
  f.panel->importPart(100, part, false, true);
  EXPECT_EQ(f.lastNotice(), "Import fail / Fail type error");
  // The next import starts afresh.
  f.panel->importPart(10, context::exportProfileText("KT508WX", f.ctx().profile().profiles()[0]), true, true);
  // The text is longer than the 10 bytes announced and is still imported, so the announced size
  // need not match.
  EXPECT_EQ(f.lastNotice(), "Import successful");
}

// Values of a stored profile the mouse cannot take keep the current ones; the rest goes out.
TEST(ProfilePanel, SwitchingToAStoredProfileSendsOnlyWhatTheMouseTakes) {
  ProfileFixture f;
  std::string wild = R"({"deviceModel":"KT508WX","profileData":{"name":"wild","active":true,
    "mouseKeys":[{"index":0,"type":4096,"code1":-5,"code2":1e30,"code3":"x"},{"type":32},{"type":32},{"type":32},{"type":32}],
    "defaultConfig":{"report_rate":99,"dpi_index":-7,"dpi_count":40,"dpi1_value":999999,"dpi2_value":-1,
      "dpi3_value":1.5e9,"scroll_flag":9,"sleep_light":100000,"wakeup_flag":300,"move_light_flag":-2}}})";
  // An import refuses such a file; one already in the store (written by hand, or by an older
  // version) is switched to with what the mouse takes.
  f.panel->importText(wild);
  ASSERT_EQ(f.names().size(), 1u);
  auto list = f.profiles();
  // Goes around the import check. The file marks itself active, so the flag is cleared below;
  // otherwise two profiles would claim to be in use.
  list.push_back(Json::parse(wild)["profileData"]);
  list.back()["active"] = false;
  f.setProfiles(list);
  f.view<DpiViewModel>();
  f.settle();
  // A copy, taken before the switch replaces the state; the expectations below need the values
  // from before it.
  const auto current = *f.ctx().state().mouseConfigInfo;
  f.mouse->clearWireLog();
  f.panel->switchProfile(1);
  // The bindings, then the settings: waited for, since a loaded machine (or Wine) can take
  // longer than one short settle.
  f.runUntil([&] { return f.mouse->wireLog().size() >= 2; });
  f.settle();
  auto frames = f.mouse->wireLog();
  ASSERT_EQ(frames.size(), 2u);
  const auto& keys = frames[0];
  // The stored type 4096 and code1 -5 are replaced by 32 and 1, so the mouse cannot lose its left
  // click through a bad profile.
  EXPECT_EQ(keys.at(8), 32);  // the left button stays the left click
  EXPECT_EQ(keys.at(9), 1);
  const auto& s = frames[1];
  // Rate and stage index go out one higher than they are stored, so a rate of 3 is sent as 4; the
  // stage count goes out unchanged.
  EXPECT_EQ(s.at(testing::kRatePos), *current.report_rate + 1);
  EXPECT_EQ(s.at(testing::kIndexPos), *current.dpi_index + 1);
  EXPECT_EQ(s.at(testing::kCountPos), *current.dpi_count);
  for (int stage = 0; stage < 3; ++stage) EXPECT_EQ(dpiAt(s, stage), *current.dpiValue(stage));
  EXPECT_EQ(s.at(testing::kScrollPos), *current.scroll_flag);
  EXPECT_EQ(s.at(testing::kSleepPos), *current.sleep_light);
  // Two settings share this byte: wake-up in the upper four bits, the moving light in the lower
  // four. Values 1 and 0 would give 16.
  EXPECT_EQ(s.at(testing::kWakePos), *current.wakeup_flag << 4 | *current.move_light_flag);

  // A profile without bindings or settings switches without sending them.
  f.panel->importText(R"({"deviceModel":"KT508WX","profileData":{"name":"bare"}})");
  f.mouse->clearWireLog();
  // Position 2 is "bare", after the onboard profile and "wild". With no frame to wait for, the
  // switch must still end and lower its flag.
  f.panel->switchProfile(2);
  f.settle();
  EXPECT_TRUE(f.mouse->wireLog().empty());
  EXPECT_FALSE(f.panel->switching());
}

TEST(ProfilePanel, NamesShowInTheLanguageAndTranslatedOnboardNamesGoBackToTheKey) {
  // Uses the plain fixture because ProfileFixture connects in its constructor, and the stored list
  // has to be in place before the connection reads it.
  SettingsFixture f(sim::SimModel::Wired, "zh_CN");
  Json stored = Json::array();
  stored.push_back({{"name", "Onboard configuration"}, {"active", false}});
  stored.push_back({{"name", "ok"}, {"active", false}});
  stored.push_back({{"name", "Game"}, {"active", true}});
  f.store.set("kx_mouse_profiles_KT508WX", stored.dump());
  auto& panel = f.view<ProfileViewModel>();
  f.connect();
  f.settle();
  // The list marks the third profile in use: changes go there, the mouse's settings included.
  EXPECT_EQ(f.ctx().state().profileIndex, 2);
  // The stored third profile had no settings of its own; on connection it takes the mouse's.
  EXPECT_EQ(Json(f.ctx().profile().profiles()[2])["defaultConfig"], Json(*f.ctx().state().mouseConfigInfo));

  auto rows = panel.toJson({"profiles"})["profiles"];
  // The stored name was the English translation of the onboard name. It is turned back into the
  // key, so it can be shown in whichever language is set.
  EXPECT_EQ(rows[0]["name"], "onboardConfig");
  EXPECT_EQ(rows[0]["displayName"], "板载配置");
  // "ok" is also a translation key, so a profile of that name is shown translated: "确定" here and
  // "Confirm" in English.
  EXPECT_EQ(rows[1]["displayName"], "确定");
  EXPECT_EQ(panel.exportProfile(0).fileName, "板载配置.json");

  f.translator.setLanguage("en_US");
  // The panel is told of the change after the translator has the new language, so that the names
  // it works out are the English ones.
  panel.languageChanged();
  EXPECT_EQ(panel.exportProfile(1).fileName, "Confirm.json");
}

}  // namespace
}  // namespace kt::views
