// The battery as the pages show it, and the background watch of the granted mice: one battery
// read when nobody read it, the reports of the one notification handler it shares with a page,
// and a mouse the user may not open.
#include "views/mouse_watch.h"

#include <gtest/gtest.h>

#include "protocol/mouse_frames.h"
#include "views/frame/battery_badge.h"
#include "views/frame/device_chooser.h"
#include "views/settings/dpi_view_model.h"
#include "views/frame/frame_view_model.h"
#include "views/frame/home_view_model.h"
#include "views_fixture.h"
#include "hid/udev_rule.h"
#include "sim/sim_controls.h"

namespace kt::views {
namespace {

using namespace std::chrono_literals;

TEST(BatteryShown, PictureForTheLevelChargingPictureWhileChargingNothingWhileUnknown) {
  struct Case {
    int level;
    int chargeFlag;
    const char* picture;  // nullptr: nothing shown
    int shownLevel;
  };
  const Case cases[] = {
      {0, 0, nullptr, 0},           {0, 1, nullptr, 0},           {-3, 0, nullptr, 0},
      {1, 0, "battery_5", 1},       {15, 0, "battery_5", 15},     {16, 0, "battery_25", 16},
      {37, 0, "battery_25", 37},    {38, 0, "battery_50", 38},    {62, 0, "battery_50", 62},
      {63, 0, "battery_75", 63},    {87, 0, "battery_75", 87},    {88, 0, "battery_100", 88},
      {100, 0, "battery_100", 100}, {140, 0, "battery_100", 100}, {50, 1, "battery_charge", 50},
      {5, 7, "battery_charge", 5},
  };
  for (const auto& c : cases) {
    auto shown = batteryShown(c.level, c.chargeFlag);
    if (!c.picture) {
      EXPECT_FALSE(shown) << c.level;
      EXPECT_TRUE(kt::recordJson(shown).is_null());
      continue;
    }
    ASSERT_TRUE(shown) << c.level;
    EXPECT_EQ(shown->picture, c.picture) << c.level;
    EXPECT_EQ(shown->level, c.shownLevel);
    EXPECT_EQ(shown->charging, c.chargeFlag != 0);
    EXPECT_EQ(kt::recordJson(shown),
              (Json{{"level", c.shownLevel}, {"charging", c.chargeFlag != 0}, {"picture", c.picture}}));
  }
}

struct WatchFixture : PageFixture {
  MouseWatch watch{io, link};
  int changes = 0;
  WatchFixture() {
    watch.onChanged([this] { ++changes; });
  }
  static std::size_t batteryReads(const sim::SimMouse& mouse) {
    const auto frame = device::batteryFrame();
    std::size_t n = 0;
    for (const auto& sent : mouse.wireLog())
      if (sent.size() >= 2 && sent[0] == frame[0] && sent[1] == frame[1]) ++n;
    return n;
  }
  const MouseWatch::Mouse* only() const { return watch.mice().size() == 1 ? &watch.mice()[0] : nullptr; }
};

TEST(MouseWatch, ReadsTheBatteryOnceWithoutAPageAndFollowsTheMousesReports) {
  WatchFixture f;
  auto mouse = f.plug(sim::SimModel::Receiver);
  f.grantAll();
  f.watch.start();
  ASSERT_TRUE(f.runUntil([&] { return f.only() && f.only()->battery == 80; }));
  EXPECT_EQ(f.only()->connectMode, "2.4G连接");
  EXPECT_EQ(f.only()->productName, "USB DONGLE");
  EXPECT_FALSE(f.only()->accessDenied);
  EXPECT_EQ(WatchFixture::batteryReads(*mouse), 1u);

  mouse->changeBattery(14, false);
  ASSERT_TRUE(f.runUntil([&] { return f.only()->battery == 14; }));
  mouse->changeBattery(14, true);
  ASSERT_TRUE(f.runUntil([&] { return f.only()->chargeFlag != 0; }));
  f.watch.refresh();  // a listing again is no new connection: no second read
  ASSERT_TRUE(f.drain());
  EXPECT_EQ(WatchFixture::batteryReads(*mouse), 1u);
  EXPECT_EQ(mouse->wireLog().size(), 1u) << "the watch sends nothing but its one read";

  f.unplug(mouse);
  ASSERT_TRUE(f.runUntil([&] { return f.watch.mice().empty(); }));
  mouse = f.plug(sim::SimModel::Wired);
  mouse->firmware().state.battery = 55;
  f.grantAll();  // granted through the chooser: the home screen's reload lists again
  f.watch.refresh();
  ASSERT_TRUE(f.runUntil([&] { return f.only() && f.only()->battery == 55; })) << "a new connection is read again";
  EXPECT_EQ(f.only()->connectMode, "有线连接");
}

TEST(MouseWatch, SharesTheNotificationsOfAPageAndReadsNothingAPageRead) {
  WatchFixture f;
  auto mouse = f.plug();
  f.grantAll();
  auto page = std::make_unique<DevicePage>(f.io, f.link, f.store, f.translator, f.sink);
  auto& frame = page->view<FrameViewModel>();
  EXPECT_FALSE(frame.battery()) << "nothing before the mouse reports its level";
  frame.open("KT508WX");
  ASSERT_TRUE(f.runUntil([&] { return page->ctx().state().mouseConfigInfo.has_value(); }));
  ASSERT_TRUE(frame.battery());
  EXPECT_EQ(frame.battery()->picture, "battery_75");
  EXPECT_EQ(frame.battery()->level, 80);

  // Started while the page is connected: the page's read counts.
  f.watch.start();
  ASSERT_TRUE(f.runUntil([&] { return f.only() && f.only()->battery == 80; }));
  ASSERT_TRUE(f.drain());
  EXPECT_EQ(WatchFixture::batteryReads(*mouse), 1u) << "only the connect sequence's read";

  // One report reaches both: the page's listener and the watch.
  mouse->changeBattery(30, true);
  ASSERT_TRUE(f.runUntil([&] { return f.only()->battery == 30 && frame.battery() && frame.battery()->level == 30; }));
  EXPECT_EQ(frame.battery()->picture, "battery_charge");
  EXPECT_EQ(f.only()->chargeFlag, 1);

  // A second page's device object takes the listeners over; the watch still hears the mouse,
  // and goes on hearing it once every page is gone.
  // A report of the same millisecond as a command counts as its answer (the mouse may answer
  // before the write returns): the next page connects once the clock has moved past it.
  const auto reported = nowMs();
  ASSERT_TRUE(f.runUntil([&] { return nowMs() > reported + 1; }));
  auto second = std::make_unique<DevicePage>(f.io, f.link, f.store, f.translator, f.sink);
  second->view<FrameViewModel>().open("KT508WX");
  ASSERT_TRUE(f.runUntil([&] { return second->ctx().state().mouseConfigInfo.has_value(); }));
  mouse->changeBattery(29, false);
  ASSERT_TRUE(f.runUntil([&] { return f.only()->battery == 29 && second->ctx().state().battery == 29; }));
  second->view<DpiViewModel>();  // fills the stage/rate slot with a view that goes next
  page.reset();
  second.reset();
  const auto& hub = *f.link.notifications.at(f.only()->address);
  EXPECT_TRUE(hub.onListeners.empty()) << "no listener outlives its page";
  EXPECT_FALSE(hub.onChangeDpiAndReportRate);
  EXPECT_EQ(hub.deviceObjects(), 0);
  mouse->pressDpiButton();
  mouse->changeBattery(12, false);
  ASSERT_TRUE(f.runUntil([&] { return f.only()->battery == 12; }));
}

TEST(MouseWatch, AMouseTheUserMayNotOpenShowsOnTheHomeScreenUntilItOpens) {
  WatchFixture f;
  auto mouse = f.plug();
  mouse->accessDenied = true;
  f.grantAll();
  f.watch.start();
  DeviceChooser chooser{f.io, f.hid, f.sink};
  HomeViewModel home(f.io, f.link, f.sink, chooser.chooser(), &f.watch);
  home.open();
  ASSERT_TRUE(f.runUntil([&] { return f.only() && f.only()->accessDenied; }));
  ASSERT_TRUE(f.drain());
  auto card = home.snapshot()["devices"][0];
  ASSERT_TRUE(card["accessDenied"].is_object()) << card.dump();
  EXPECT_EQ(card["accessDenied"]["node"].get<std::string>().rfind("sim:", 0), 0u) << "the node is named";
  // The fix of this machine: the rule to install (the one the package installs), or the
  // installed rule's path.
#ifdef _WIN32
  EXPECT_EQ(card["accessDenied"]["rule"], "") << "no udev there";
#else
  EXPECT_EQ(card["accessDenied"]["rule"], device::udevRuleLines());
#endif
  if (const auto installed = device::installedUdevRule()) EXPECT_EQ(card["accessDenied"]["installedRule"], *installed);
  else EXPECT_TRUE(card["accessDenied"]["installedRule"].is_null());
  EXPECT_TRUE(card["battery"].is_null());
  EXPECT_TRUE(mouse->wireLog().empty());

  // Allowed now (the rule installed and applied, udev's change event): it is opened and
  // read without an unplug or a new listing, and the word goes.
  ASSERT_EQ(sim::applySimControl(*f.backend, mouse, "deny-open off"), "");
  ASSERT_TRUE(f.runUntil([&] { return !f.only()->accessDenied && f.only()->battery == 80; }));
  ASSERT_TRUE(f.drain());
  card = home.snapshot()["devices"][0];
  EXPECT_TRUE(card["accessDenied"].is_null());
  EXPECT_EQ(card["battery"], (Json{{"level", 80}, {"charging", false}, {"picture", "battery_75"}}));
}

}  // namespace
}  // namespace kt::views
