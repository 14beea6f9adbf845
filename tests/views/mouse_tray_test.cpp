// What the tray shows of the watched mice and which low-battery notices go to the desktop.
#include "views/frame/mouse_tray.h"

#include <gtest/gtest.h>

#include "context/battery_notice_setting.h"
#include "views/view_model.h"
#include "views_fixture.h"

namespace kt::views {
namespace {

using namespace std::chrono_literals;
using Warning = LowBatteryRule::Warning;

// Each run is one sequence fed to one rule, because the answer depends on the earlier levels as
// well as the current one: 15 gives Low, but 14 right after it gives None since that threshold has
// already been used.
TEST(LowBatteryRule, WarnsAt15AndAt5OncePerDischargeNeverWhileCharging) {
  struct Step {
    // Percent, with 0 standing for a level not known yet. It uses up no threshold, so the 9 that
    // follows two zeros still gives Low.
    int level;
    bool charging;
    Warning expected;
  };
  // A threshold warns again only after charging has taken the level above that same threshold. In
  // the flapping run, charging at 12 and 13 stays below 15, so 11 is silent; charging at 6 passes
  // 5 and makes the next 5 Critical again; charging at 16 passes 15 and makes the next 15 Low
  // again. A Critical also uses up Low: after 40 and 4, a reading of 10 is silent.
  const std::vector<std::pair<const char*, std::vector<Step>>> runs = {
      {"a slow discharge",
       {{80, false, Warning::None},
        {16, false, Warning::None},
        {15, false, Warning::Low},
        {14, false, Warning::None},
        {6, false, Warning::None},
        {5, false, Warning::Critical},
        {4, false, Warning::None},
        {1, false, Warning::None}}},
      {"charging starts a new discharge",
       {{12, false, Warning::Low},
        {12, true, Warning::None},
        {3, true, Warning::None},
        {30, false, Warning::None},
        {15, false, Warning::Low},
        {5, false, Warning::Critical}}},
      {"a fall straight past 5 % warns once",
       {{40, false, Warning::None},
        {4, false, Warning::Critical},
        {2, false, Warning::None},
        {10, false, Warning::None}}},
      {"an unknown level warns of nothing",
       {{0, false, Warning::None}, {0, false, Warning::None}, {9, false, Warning::Low}}},
      {"rising again without charging is the same discharge",
       {{15, false, Warning::Low}, {20, false, Warning::None}, {15, false, Warning::None}}},
      // Charging that flaps without charging above a threshold starts no new discharge.
      {"a flapping charging flag warns once per threshold",
       {{12, false, Warning::Low},
        {12, true, Warning::None},
        {12, false, Warning::None},
        {13, true, Warning::None},
        {11, false, Warning::None},
        {5, false, Warning::Critical},
        {5, true, Warning::None},
        {4, false, Warning::None},
        {6, true, Warning::None},
        {5, false, Warning::Critical},
        {16, true, Warning::None},
        {15, false, Warning::Low}}},
  };
  for (const auto& [what, steps] : runs) {
    // A new rule per run, since thresholds used up in one run would silence the next.
    LowBatteryRule rule;
    for (std::size_t i = 0; i < steps.size(); ++i)
      EXPECT_EQ(rule.next(steps[i].level, steps[i].charging), steps[i].expected) << what << ", step " << i;
  }
}

struct TrayFixture : PageFixture {
  // Declared before the tray, which is built on it, so it is also destroyed after it.
  MouseWatch watch{io, link};
  std::unique_ptr<MouseTray> tray = std::make_unique<MouseTray>(watch, store, "zh_CN");
  std::vector<TrayState> states;
  std::vector<DesktopNotice> notices;
  TrayFixture() {
    // Both callbacks capture this, so the fixture has to stay where it was constructed.
    tray->setOnState([this](const TrayState& s) { states.push_back(s); });
    tray->onNotice = [this](const DesktopNotice& n) { notices.push_back(n); };
  }
  // The mouse reports a level; waits until the watch has it.
  void report(sim::SimMouse& mouse, int level, bool charging) {
    mouse.changeBattery(level, charging);
    // The reported values must differ from those the watch holds, otherwise the wait ends before
    // the report has arrived. A failed ASSERT here leaves only this helper, not the calling test.
    ASSERT_TRUE(runUntil([&] {
      return watch.mice().size() == 1 && watch.mice()[0].battery == level &&
             (watch.mice()[0].chargeFlag != 0) == charging;
    }));
  }
};

TEST(MouseTray, NamesEachMouseItsConnectionAndBatteryInTheCurrentLanguage) {
  TrayFixture f;
  ASSERT_EQ(f.states.size(), 1u) << "the state is given once when asked for";
  EXPECT_EQ(f.states[0].tooltip, "KT508WX");
  EXPECT_TRUE(f.states[0].lines.empty());

  auto mouse = f.plug(sim::SimModel::Receiver);
  f.grantAll();
  f.watch.start();
  // Waiting for the level too matters, as a mouse can be listed before its battery has been read.
  ASSERT_TRUE(f.runUntil([&] { return f.tray->state().lines.size() == 1 && f.watch.mice()[0].battery == 80; }));
  EXPECT_EQ(f.tray->state().lines[0], "KT508WX · 2.4G连接 · 80%");
  EXPECT_EQ(f.tray->state().tooltip, "KT508WX · 2.4G连接 · 80%");

  f.report(*mouse, 85, true);
  EXPECT_EQ(f.tray->state().tooltip, "KT508WX · 2.4G连接 · 85% · 充电中");
  // No report follows, so the new text has to come from the values already held: 85 and charging.
  f.tray->setLanguage("en_US");
  EXPECT_EQ(f.tray->state().tooltip, "KT508WX · 2.4G · 85 % · charging");
  EXPECT_EQ(f.states.back(), f.tray->state()) << "every change is handed to the shell";

  f.unplug(mouse);
  mouse = f.plug(sim::SimModel::Wired);
  f.grantAll();
  f.watch.refresh();
  // The replacement mouse starts at its own 80, not charging; nothing of the receiver's 85 may
  // remain, while the language stays English.
  ASSERT_TRUE(f.runUntil([&] { return f.tray->state().tooltip == "KT508WX · Wired · 80 %"; }))
      << f.tray->state().tooltip;
  f.unplug(mouse);
  ASSERT_TRUE(f.runUntil([&] { return f.tray->state().tooltip == "KT508WX"; }));
  EXPECT_TRUE(f.tray->state().lines.empty());
}

TEST(MouseTray, TellsTheDesktopAt15AndAt5InTheCurrentLanguageUnlessTurnedOff) {
  TrayFixture f;
  auto mouse = f.plug();
  f.grantAll();
  f.watch.start();
  ASSERT_TRUE(f.runUntil([&] { return f.watch.mice().size() == 1 && f.watch.mice()[0].battery == 80; }));
  f.report(*mouse, 16, false);
  f.report(*mouse, 15, false);
  // A count of one also shows that 16, just above the threshold, was silent.
  ASSERT_EQ(f.notices.size(), 1u);
  EXPECT_EQ(f.notices[0].title, "鼠标电量低");
  EXPECT_EQ(f.notices[0].body, "KT508WX 剩余电量 15%，请尽快充电。");
  f.tray->setLanguage("en_US");
  f.report(*mouse, 9, false);
  f.report(*mouse, 5, false);
  ASSERT_EQ(f.notices.size(), 2u);
  EXPECT_EQ(f.notices[1].title, "Mouse battery almost empty");
  EXPECT_EQ(f.notices[1].body, "KT508WX has only 5 % left and will turn off soon. Connect its cable to charge it.");
  EXPECT_EQ(f.notices[1].id, f.notices[0].id) << "the second replaces the first";
  // Charging at 5 and 3 never rises above a threshold, so neither is ready to warn again.
  f.report(*mouse, 5, true);
  f.report(*mouse, 3, true);
  EXPECT_EQ(f.notices.size(), 2u) << "none while charging";

  // The setting goes through the store the tray was built with; the tray itself is not called.
  context::saveBatteryNotices(f.store, false);
  f.report(*mouse, 14, false);
  f.report(*mouse, 4, false);
  EXPECT_EQ(f.notices.size(), 2u) << "turned off";
  context::saveBatteryNotices(f.store, true);
  // Going from 4 to 3 crosses neither threshold, so turning notices on does not bring up the
  // missed one.
  f.report(*mouse, 3, false);
  EXPECT_EQ(f.notices.size(), 2u) << "a discharge already warned of stays quiet when they are turned on again";
  // Charging to 60 passes both thresholds and begins a new discharge; 12 is then under 15 but
  // above 5, hence the Low title.
  f.report(*mouse, 60, true);
  f.report(*mouse, 12, false);
  ASSERT_EQ(f.notices.size(), 3u);
  EXPECT_EQ(f.notices[2].title, "Mouse battery low");
}

}  // namespace
}  // namespace kt::views
