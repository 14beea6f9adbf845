// Profiles that follow the window in front: the rules as stored, the debounce on the held
// core clock, the switch through an open page's panel (held while its dialog is open) or a
// panel of the follower's own, and the return to the profile the user chose last.
#include "views/focus_follower.h"

#include "context/app_rules.h"
#include "settings_fixture.h"
#include "views/settings/profile_view_model.h"

namespace kt::views {
namespace {

using testing::dpiAt;
using namespace std::chrono_literals;

TEST(AppRules, NamesEachApplicationOnceAndKeepsTheProfilesRulesThroughRenameAndDelete) {
  kt::testing::TempDir dir;
  context::KvStore store{dir / "store.sqlite3"};
  context::AppRules rules(store);
  using P = context::AppProblem;
  struct Case {
    const char* profile;
    std::string app;
    P problem;
  };
  const Case cases[] = {
      {"Game", "steam", P::None},         {"Game", "  dota2 ", P::None},
      {"Edit", "Steam", P::AlreadyNamed}, {"Edit", "", P::Empty},
      {"Edit", "   ", P::Empty},          {"Edit", std::string(129, 'a'), P::TooLong},
      {"Edit", "a\nb", P::ControlChars},  {"Edit", "code", P::None},
  };
  for (const auto& c : cases) EXPECT_EQ(rules.add("KT508WX", c.profile, c.app), c.problem) << c.app;
  EXPECT_EQ(rules.apps("KT508WX", "Game"), (std::vector<std::string>{"steam", "dota2"}));
  EXPECT_EQ(rules.profileFor("KT508WX", {"nothing", "STEAM"}), "Game");
  EXPECT_EQ(rules.profileFor("KT508WX", {"xterm"}), std::nullopt);
  EXPECT_EQ(rules.profileFor("OTHER", {"steam"}), std::nullopt);
  for (int i = 2; i < static_cast<int>(context::kMaxAppsPerProfile); ++i)
    ASSERT_EQ(rules.add("KT508WX", "Game", "app" + std::to_string(i)), P::None);
  EXPECT_EQ(rules.add("KT508WX", "Game", "one-more"), P::TooMany);

  rules.renameProfile("KT508WX", "Edit", "Writing");
  EXPECT_EQ(rules.profileFor("KT508WX", {"code"}), "Writing");
  EXPECT_TRUE(rules.remove("KT508WX", "Writing", "CODE"));
  EXPECT_FALSE(rules.remove("KT508WX", "Writing", "code"));
  rules.removeProfile("KT508WX", "Game");
  EXPECT_FALSE(rules.any("KT508WX"));
  EXPECT_FALSE(rules.anyAtAll());
  // The stored profile lists are not touched: the rules have their own key.
  EXPECT_FALSE(store.get("kx_mouse_profiles_KT508WX"));

  // A damaged or hand-edited value is read for what it holds, never thrown.
  store.set(context::kAppRulesKey, R"({"KT508WX": {"Game": ["ok", 3, "", "a\u0001"], "Bad": 7}, "X": []})");
  EXPECT_EQ(rules.apps("KT508WX", "Game"), (std::vector<std::string>{"ok"}));
  store.set(context::kAppRulesKey, "[[[not json");
  EXPECT_FALSE(rules.anyAtAll());
}

struct FollowFixture : testing::SettingsFixture {
  ProfileViewModel* panel = nullptr;
  std::unique_ptr<MouseWatch> watch;
  std::unique_ptr<FocusFollower> follower;
  std::vector<context::MouseNews> switches;  // the profile news told
  int newsId = 0;

  FollowFixture() {
    connect();
    panel = &view<ProfileViewModel>();
    EXPECT_EQ(panel->createProfile("Game"), std::nullopt);
    auto list = ctx().profile().profiles();
    auto config = *list[1].defaultConfig;
    config.dpi_index = 0;
    config.dpi1_value = 1000;
    ctx().profile().updateMouseConfig(1, config);
    watch = std::make_unique<MouseWatch>(io, link);
    watch->start();
    settle();
    follower = std::make_unique<FocusFollower>(io, link, store, *watch);
    newsId = context::listenToMouseNews([this](const context::MouseNews& n) {
      if (n.event == "profile") switches.push_back(n);
    });
    settle();
    mouse->clearWireLog();
  }
  ~FollowFixture() {
    context::stopListeningToMouseNews(newsId);
    follower.reset();
    watch.reset();
  }
  void name(const char* profile, const char* app) {
    ASSERT_EQ(context::AppRules(store).add("KT508WX", profile, app), context::AppProblem::None);
  }
  void focus(std::vector<std::string> ids, std::chrono::milliseconds lasting) {
    follower->focusChanged(std::move(ids));
    ASSERT_TRUE(advance(lasting));
    settle();
  }
  std::string storedActive() {
    context::ProfileStore stored(store);
    stored.initProfiles("KT508WX");
    return stored.profiles()[stored.activeProfilePosition().value_or(0)].nameText();
  }
};

TEST(FocusFollower, WithoutRulesNothingIsSentWhateverHasTheFocus) {
  kt::testing::HeldClock clock;
  FollowFixture f;
  f.focus({"steam"}, 1000ms);
  f.focus({}, 1000ms);
  EXPECT_TRUE(f.mouse->wireLog().empty());
  EXPECT_TRUE(f.switches.empty());
}

TEST(FocusFollower, ANamedApplicationHeldPastTheDebounceSwitchesAndAnUnnamedOneReturns) {
  kt::testing::HeldClock clock;
  FollowFixture f;
  f.name("Game", "steam");

  // Shorter than the debounce, then another window: nothing.
  f.focus({"steam"}, 299ms);
  f.focus({"xterm"}, 299ms);
  f.focus({"Steam", "steam"}, 299ms);
  EXPECT_TRUE(f.settingsWrites().empty());
  EXPECT_TRUE(f.switches.empty());

  // Past it: the panel's switch, on a page of the follower's own (none is open).
  ASSERT_TRUE(f.advance(1ms));
  f.settle();
  ASSERT_EQ(f.settingsWrites().size(), 1u);
  EXPECT_EQ(dpiAt(f.settingsWrites()[0], 0), 1000);
  EXPECT_EQ(f.storedActive(), "Game");
  ASSERT_EQ(f.switches.size(), 1u);
  EXPECT_EQ(f.switches[0].why.reason, "application");
  EXPECT_EQ(f.switches[0].why.app, "Steam");
  EXPECT_EQ(f.switches[0].profile, "Game");

  // Another window of the same rule, or the same again: in use already, nothing sent.
  f.mouse->clearWireLog();
  f.focus({"steam"}, 300ms);
  EXPECT_TRUE(f.mouse->wireLog().empty());

  // A window no rule names: the profile the user chose last returns.
  f.focus({"xterm"}, 300ms);
  ASSERT_EQ(f.settingsWrites().size(), 1u);
  EXPECT_NE(dpiAt(f.settingsWrites()[0], 0), 1000);
  EXPECT_EQ(f.storedActive(), "onboardConfig");
  ASSERT_EQ(f.switches.size(), 2u);
  EXPECT_EQ(f.switches[1].why.reason, "returned");
}

TEST(FocusFollower, AProcessRuleHoldsWhileItRunsAndAWindowsRuleInFrontWinsOverIt) {
  kt::testing::HeldClock clock;
  FollowFixture f;
  EXPECT_EQ(f.panel->createProfile("Edit"), std::nullopt);
  f.name("Game", "Process: game-bin ");
  f.name("Edit", "code");
  EXPECT_EQ(context::AppRules(f.store).apps("KT508WX", "Game"), (std::vector<std::string>{"process:game-bin"}));
  EXPECT_EQ(context::AppRules(f.store).processNames(), (std::vector<std::string>{"game-bin"}));
  EXPECT_EQ(context::AppRules(f.store).add("KT508WX", "Edit", "process:"), context::AppProblem::Empty);

  struct Step {
    std::vector<std::string> processes, focus;
    const char* active;
    const char* reason;  // of the switch told, nullptr for none
  };
  const Step steps[] = {
      {{"game-bin"}, {"xterm"}, "Game", "process"},
      {{"game-bin"}, {"code"}, "Edit", "application"},
      // A window's identity that looks like a process rule is no process.
      {{}, {"process:game-bin"}, "onboardConfig", "returned"},
      {{"game-bin"}, {"xterm"}, "Game", "process"},
      {{}, {"xterm"}, "onboardConfig", "returned"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.active);
    f.switches.clear();
    f.follower->processesRunning(step.processes);
    f.focus(step.focus, 300ms);
    EXPECT_EQ(f.storedActive(), step.active);
    ASSERT_EQ(f.switches.size(), step.reason ? 1u : 0u);
    if (step.reason) { EXPECT_EQ(f.switches[0].why.reason, step.reason); }
  }
}

TEST(FocusFollower, AnOpenPageShowsTheSwitchWhichWaitsForItsDialogAndTheUsersChoiceIsKept) {
  kt::testing::HeldClock clock;
  FollowFixture f;
  f.name("Game", "steam");
  f.follower->setOpenPages([&] { return std::vector<DevicePage*>{f.page.get()}; });
  std::vector<std::set<std::string>> shown;
  f.panel->setOnChanged([&](const std::set<std::string>& names) { shown.push_back(names); });

  f.page->setDialogOpen(true);
  f.focus({"steam"}, 1000ms);
  EXPECT_TRUE(f.mouse->wireLog().empty());
  f.page->setDialogOpen(false);
  f.follower->reconsider();
  f.settle();
  // Through the page's own panel: bindings then settings, no connect of a page of its own.
  ASSERT_EQ(f.mouse->wireLog().size(), 2u);
  EXPECT_EQ(f.mouse->wireLog()[0].at(1), 9);
  EXPECT_EQ(dpiAt(f.mouse->wireLog()[1], 0), 1000);
  EXPECT_EQ(f.panel->toJson({"activePosition"})["activePosition"], 1);
  EXPECT_FALSE(shown.empty());

  // The user picks the onboard configuration while the game has the focus: leaving the game
  // keeps the user's choice, nothing is sent.
  f.panel->switchProfile(0);
  f.settle();
  f.mouse->clearWireLog();
  f.focus({"xterm"}, 1000ms);
  EXPECT_TRUE(f.mouse->wireLog().empty());
  EXPECT_EQ(f.panel->toJson({"activePosition"})["activePosition"], 0);

  // The user chooses Game by hand; the game coming and going then sends nothing at all.
  f.panel->switchProfile(1);
  f.settle();
  f.mouse->clearWireLog();
  f.focus({"steam"}, 1000ms);
  f.focus({"xterm"}, 1000ms);
  EXPECT_TRUE(f.mouse->wireLog().empty());
  EXPECT_EQ(f.storedActive(), "Game");
}

}  // namespace
}  // namespace kt::views
