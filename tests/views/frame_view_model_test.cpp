#include "views/frame/frame_view_model.h"

#include <gtest/gtest.h>

#include "views_fixture.h"

namespace kt::views {
namespace {

using namespace std::chrono_literals;

struct FrameFixture : PageFixture {
  std::unique_ptr<DevicePage> page = std::make_unique<DevicePage>(io, link, store, translator, sink);
  FrameViewModel& frame = page->view<FrameViewModel>();
  void settle() { ASSERT_TRUE(drain()) << "the core stayed busy"; }
};

TEST(FrameViewModel, OpeningConnectsUnderTheGuardAndNamesTheDevice) {
  FrameFixture f;
  auto mouse = f.plug(sim::SimModel::Receiver);
  f.grantAll();
  EXPECT_EQ(f.frame.displayName(), "R4 A");
  f.frame.open("KT508WX 2.4G USB DONGLE");
  EXPECT_TRUE(f.frame.connecting());
  f.frame.open("again");  // only the first call counts
  EXPECT_EQ(f.frame.productName(), "KT508WX 2.4G USB DONGLE");
  f.settle();
  EXPECT_FALSE(f.frame.connecting());
  EXPECT_TRUE(f.page->ctx().state().deviceStatus);
  EXPECT_FALSE(mouse->wireLog().empty()) << "the connect sequence ran";
  // The catalogue's name, not the HID product name.
  EXPECT_EQ(f.frame.displayName(), "KT508WX");
  EXPECT_FALSE(f.page->ctx().profile().profiles().empty());
}

TEST(FrameViewModel, NoMatchingDeviceLeavesThePageEmptyUntilOneArrives) {
  FrameFixture f;
  auto mouse = f.plug();
  f.grantAll();  // granted in an earlier visit, unplugged since
  f.unplug(mouse);
  ASSERT_TRUE(f.drain());
  f.frame.open("KT508WX");
  f.settle();
  EXPECT_FALSE(f.frame.connecting());
  EXPECT_FALSE(f.page->ctx().state().deviceStatus);

  mouse = f.plug();
  f.settle();
  auto arrivals = f.sink.console("handleUSBConnect");
  ASSERT_FALSE(arrivals.empty());
  EXPECT_EQ(arrivals[0], "handleUSBConnect false");
  EXPECT_TRUE(f.page->ctx().state().deviceStatus) << "an arrival connects with an empty name";
  EXPECT_FALSE(f.frame.connecting()) << "the attempt with an empty name does not take the guard";
}

TEST(FrameViewModel, RemovalLeavesThePageUnlessMatchModeIsOn) {
  for (bool matchMode : {false, true}) {
    FrameFixture f;
    auto mouse = f.plug();
    f.grantAll();
    f.frame.open("KT508WX");
    f.settle();
    ASSERT_TRUE(f.page->ctx().state().deviceStatus);
    f.page->ctx().setMatchMode(matchMode);
    f.unplug(mouse);
    ASSERT_TRUE(f.drain());
    EXPECT_EQ(f.sink.of("frame.leave").size(), matchMode ? 0u : 1u) << matchMode;
    EXPECT_EQ(f.page->ctx().state().deviceStatus, matchMode) << matchMode;
    EXPECT_EQ(f.page->ctx().connectedMouse() != nullptr, matchMode) << matchMode;
  }
}

TEST(FrameViewModel, ThePageClosingStopsFollowingHotPlug) {
  FrameFixture f;
  auto mouse = f.plug();
  f.grantAll();
  f.frame.open("KT508WX");
  f.settle();
  f.page.reset();
  f.unplug(mouse);
  f.plug();
  ASSERT_TRUE(f.drain());
  EXPECT_TRUE(f.sink.of("frame.leave").empty());
  EXPECT_TRUE(f.sink.console("handleUSBConnect").empty());
}

TEST(FrameViewModel, BatteryAndWiredReport) {
  FrameFixture f;
  auto& ctx = f.page->ctx();
  EXPECT_EQ(batteryAndWired(ctx), (Json{{"battery", 100}, {"wired", 1}, {"charge", 0}, {"online", 0}}))
      << "the fixed record while nothing is connected";
  auto mouse = f.plug();
  f.grantAll();
  f.frame.open("KT508WX");
  f.settle();
  ASSERT_TRUE(ctx.connectedMouse());
  mouse->changeBattery(0, true);
  mouse->sendMouseStatus(3);
  ASSERT_TRUE(f.drain());
  EXPECT_EQ(batteryAndWired(ctx), (Json{{"battery", 100}, {"wired", 1}, {"charge", 1}, {"online", 3}}))
      << "a level of 0 reads as 100";
  mouse->changeBattery(57, false);
  ASSERT_TRUE(f.drain());
  EXPECT_EQ(batteryAndWired(ctx)["battery"], 57);
  EXPECT_EQ(batteryAndWired(ctx)["charge"], 0);
  ctx.disconnectMouse();
  EXPECT_EQ(batteryAndWired(ctx), (Json{{"battery", 100}, {"wired", 1}, {"charge", 0}, {"online", 0}}));
}

TEST(FrameViewModel, ReceiverReportsNotWired) {
  FrameFixture f;
  f.plug(sim::SimModel::Receiver);
  f.grantAll();
  f.frame.open("");
  f.settle();
  ASSERT_TRUE(f.page->ctx().connectedMouse());
  EXPECT_EQ(batteryAndWired(f.page->ctx())["wired"], 0);
}

}  // namespace
}  // namespace kt::views
