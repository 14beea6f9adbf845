/*
 * Runs the settings view inside a whole page against a simulated mouse, and checks both the frames
 * the mouse receives and the notices the page sends. A reset succeeds only after connect(), which
 * also empties the wire log and the sink so that later counts cover the reset alone. The reset is
 * a coroutine on the fixture's io context: a test either runs it to its end or spawns it and
 * pauses after the first frame to look at the running state. The battery switch needs no mouse and
 * is checked through the store that pages share.
 */
#include "views/settings/other_settings_view_model.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "context/battery_notice_setting.h"
#include "protocol/mouse_frames.h"
#include "protocol/mouse_protocol.h"
#include "views/frame/frame_view_model.h"
#include "views_fixture.h"

namespace kt::views {
namespace {

using namespace std::chrono_literals;

// settings is a reference into *page, so page must stay declared before it and must not be
// replaced while the fixture lives.
struct SettingsFixture : PageFixture {
  std::unique_ptr<DevicePage> page = std::make_unique<DevicePage>(io, link, store, translator, sink);
  OtherSettingsViewModel& settings = page->view<OtherSettingsViewModel>();
  std::shared_ptr<sim::SimMouse> mouse;

  void connect() {
    mouse = plug();
    grantAll();
    page->view<FrameViewModel>().open("KT508WX");
    drain();
    ASSERT_TRUE(page->ctx().connectedMouse());
    // Cleared after the drain, so nothing that opening the mouse left in either log is counted by
    // a test.
    mouse->clearWireLog();
    sink.sent.clear();
  }
};

TEST(OtherSettings, FactoryResetWritesSettingsThenButtonsThenShowsTheNotice) {
  SettingsFixture f;
  f.connect();
  ASSERT_TRUE(f.drain());
  EXPECT_TRUE(f.mouse->wireLog().empty()) << "nothing is sent before the reset is asked for";

  bool done = false;
  boost::asio::co_spawn(f.io, f.settings.restoreFactorySettings(), [&](std::exception_ptr e) {
    EXPECT_FALSE(e);
    done = true;
  });
  // Stops the loop at the first frame, when the reset has begun but not ended; draining straight
  // away would miss this state.
  ASSERT_TRUE(f.runUntil([&] { return !f.mouse->wireLog().empty(); }));  // under way
  EXPECT_TRUE(f.settings.resetting());
  EXPECT_TRUE(f.sink.of("notice").empty()) << "the notice waits for the whole reset";
  ASSERT_TRUE(f.drain());
  ASSERT_TRUE(done);
  EXPECT_FALSE(f.settings.resetting());

  const auto& wire = f.mouse->wireLog();
  ASSERT_EQ(wire.size(), 2u);
  EXPECT_EQ(wire[0][0], device::ReportId::Mouse);
  EXPECT_EQ(wire[0][1], device::MouseCommand::WriteSettings);
  EXPECT_EQ(wire[0], device::writeSettingsFrame(*f.page->ctx().state().mouseConfigInfo));
  EXPECT_EQ(wire[1], device::factoryBindingsFrame());
  EXPECT_EQ(f.page->ctx().state().mouseKeys.size(), 5u) << "the factory bindings are back";

  auto notices = f.sink.of("notice");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], (Json{{"status", "success"},
                              {"title", "恢复出厂设置"},
                              {"description", "鼠标已重置"},
                              {"duration", 3000},
                              {"position", "top"},
                              {"closable", true}}));
}

TEST(OtherSettings, TheNoticeIsInThePagesLanguage) {
  SettingsFixture f;
  f.translator.setLanguage("en_US");
  f.connect();
  kt::testing::runCoroutine(f.io, f.settings.restoreFactorySettings());
  auto notices = f.sink.of("notice");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0]["title"], "Restore factory settings");
  EXPECT_EQ(notices[0]["description"], "Mouse reset");
}

TEST(OtherSettings, WithoutADeviceObjectNothingIsSentAndNoNoticeShows) {
  SettingsFixture f;
  // A device can be missing in two ways: never connected, as here, or connected and then dropped,
  // as below. Both throw before anything is sent.
  EXPECT_THROW(kt::testing::runCoroutine(f.io, f.settings.restoreFactorySettings()), NoDeviceError);
  f.connect();
  f.page->ctx().disconnectMouse();
  EXPECT_THROW(kt::testing::runCoroutine(f.io, f.settings.restoreFactorySettings()), NoDeviceError);
  ASSERT_TRUE(f.drain());
  EXPECT_TRUE(f.mouse->wireLog().empty());
  EXPECT_TRUE(f.sink.of("notice").empty());
  // A refused reset must not leave the flag up, or the next one would look busy.
  EXPECT_FALSE(f.settings.resetting());
}

TEST(OtherSettings, ASecondResetWhileOneRunsIsRefused) {
  SettingsFixture f;
  f.connect();
  boost::asio::co_spawn(f.io, f.settings.restoreFactorySettings(), boost::asio::detached);
  ASSERT_TRUE(f.runUntil([&] { return !f.mouse->wireLog().empty(); }));  // under way
  ASSERT_TRUE(f.settings.resetting());
  EXPECT_THROW(kt::testing::runCoroutine(f.io, f.settings.restoreFactorySettings()), BusyError);
  ASSERT_TRUE(f.drain());
  // Two frames and one notice belong to the first reset, which the refused call did not disturb;
  // two full resets would give four and two.
  EXPECT_EQ(f.mouse->wireLog().size(), 2u);
  EXPECT_EQ(f.sink.of("notice").size(), 1u);
}

TEST(OtherSettings, BatteryNoticesAreOnUntilTurnedOffAndStayStored) {
  SettingsFixture f;
  EXPECT_TRUE(f.settings.batteryNotices());
  EXPECT_EQ(f.settings.snapshot()["batteryNotices"], true);
  f.settings.setBatteryNotices(false);
  EXPECT_EQ(f.store.get(context::kBatteryNoticesKey), "false");
  EXPECT_EQ(f.settings.snapshot()["batteryNotices"], false);
  // Another page (the next visit) reads the stored choice.
  auto next = std::make_unique<DevicePage>(f.io, f.link, f.store, f.translator, f.sink);
  EXPECT_FALSE(next->view<OtherSettingsViewModel>().batteryNotices());
  f.settings.setBatteryNotices(true);
  // next was built while the stored value was "false", so it does not hold on to the value from
  // its construction.
  EXPECT_TRUE(next->view<OtherSettingsViewModel>().batteryNotices());
}

}  // namespace
}  // namespace kt::views
