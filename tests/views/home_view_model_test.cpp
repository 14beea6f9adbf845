/*
 * Runs the home screen's device list together with the chooser through which the user grants mice,
 * on a clock that moves only when a test advances it. Opening the screen loads the list at once
 * and again after a delay, hot-plug events reload it 300 ms after the last one, and a grant
 * reloads it without that wait. addDevice only starts a request: after the core has run, the offer
 * appears in the sink with a request id, which the test hands back to choose or cancel. Reloads
 * are counted by their console lines.
 */
#include "views/frame/home_view_model.h"

#include <gtest/gtest.h>

#include "views/frame/device_chooser.h"
#include "views_fixture.h"

namespace kt::views {
namespace {

using namespace std::chrono_literals;

// The chooser is declared before home, which takes a callback from it, and so is destroyed after
// it. Home is held by pointer so that a test can close the screen while chooser and sink live on.
struct HomeFixture : PageFixture {
  kt::testing::HeldClock clock;
  DeviceChooser chooser{io, hid, sink};
  std::unique_ptr<HomeViewModel> home = std::make_unique<HomeViewModel>(io, link, sink, chooser.chooser());
  std::vector<std::set<std::string>> announced;

  HomeFixture() {
    home->setOnChanged([this](const std::set<std::string>& names) { announced.push_back(names); });
  }
  std::size_t reloads() const { return sink.console("deviceList").size(); }
  // The last "chooser.open" the page received.
  Json lastOffer() const {
    // A null value means that no offer has been sent yet. The sink keeps earlier offers, so after
    // a second request this is the newer one.
    auto offers = sink.of("chooser.open");
    return offers.empty() ? Json() : offers.back();
  }
};

TEST(HomeViewModel, LoadsAtOnceAndAgainAfterTheDelayListingGrantedMiceInOrder) {
  HomeFixture f;
  f.plug();
  f.plug(sim::SimModel::Receiver);
  f.grantAll();
  f.home->open();
  // Enough for the immediate load but well short of the delayed one, so the two are counted apart:
  // one reload by 50 ms, two by 350 ms.
  ASSERT_TRUE(f.advance(50ms));
  EXPECT_EQ(f.reloads(), 1u);
  ASSERT_EQ(f.home->devices().size(), 2u);
  auto devices = f.home->snapshot()["devices"];
  EXPECT_EQ(devices[0]["productName"], "KT508WX");
  EXPECT_EQ(devices[0]["address"], f.home->devices()[0].address);
  EXPECT_EQ(devices[1]["vendorId"], sim::kReceiverVendorId);
  EXPECT_FALSE(f.home->busy());
  ASSERT_TRUE(f.advance(300ms));
  EXPECT_EQ(f.reloads(), 2u) << "the page opening also starts a delayed refresh";
  EXPECT_EQ(f.sink.console("devices ").size(), 2u);

  f.home->open();  // subscribed once only
  ASSERT_TRUE(f.advance(400ms));
  EXPECT_EQ(f.reloads(), 2u);
  EXPECT_TRUE(f.sink.of("chooser.open").empty()) << "a listing never opens the chooser";
}

TEST(HomeViewModel, WithNothingGrantedTheListIsEmptyAndNobodyIsAsked) {
  HomeFixture f;
  f.plug();
  f.home->open();
  // Long enough for both loads of the opening, so the list is empty because nothing is granted and
  // not because loading is still to come.
  ASSERT_TRUE(f.advance(400ms));
  EXPECT_TRUE(f.home->devices().empty());
  EXPECT_EQ(f.home->snapshot(), (Json{{"devices", Json::array()}, {"busy", false}, {"powerSaving", false}}));
  EXPECT_TRUE(f.sink.of("chooser.open").empty());
}

TEST(HomeViewModel, ABurstOfHotPlugEventsReloadsOnce300MsAfterTheLast) {
  HomeFixture f;
  auto mouse = f.plug();
  f.grantAll();
  f.home->open();
  // Lets both loads of the opening pass first; otherwise the delayed one would be counted as a
  // reload caused by the hot-plug events.
  ASSERT_TRUE(f.advance(400ms));
  const auto before = f.reloads();

  f.unplug(mouse);
  ASSERT_TRUE(f.advance(100ms));
  mouse = f.plug();
  ASSERT_TRUE(f.advance(100ms));
  f.unplug(mouse);
  // The events came at 0, 100 and 200 ms. The time is now 450 ms, well past 300 from the first
  // event but only 250 from the last, so each event must have restarted the wait. The next step
  // reaches 550 ms, 350 after the last, and brings the one reload.
  ASSERT_TRUE(f.advance(250ms));
  EXPECT_EQ(f.reloads(), before) << "no reload before 300 ms after the last event";
  ASSERT_TRUE(f.advance(100ms));
  EXPECT_EQ(f.reloads(), before + 1);
  EXPECT_TRUE(f.home->devices().empty());
  // Another full delay passes, to show that the earlier events left no timers of their own behind.
  ASSERT_TRUE(f.advance(400ms));
  EXPECT_EQ(f.reloads(), before + 1);
}

TEST(HomeViewModel, ClosingThePageEndsItsSubscriptionsAndTimer) {
  HomeFixture f;
  auto mouse = f.plug();
  f.grantAll();
  f.home->open();
  ASSERT_TRUE(f.advance(10ms));
  f.home.reset();  // with its first delayed refresh pending
  const auto reloads = f.sink.console("deviceList").size();
  // Tries the hot-plug subscription too: the 500 ms that follow would cover a reload from this
  // event as well as the delayed refresh that was pending.
  f.unplug(mouse);
  ASSERT_TRUE(f.advance(500ms));
  EXPECT_EQ(f.sink.console("deviceList").size(), reloads);
}

// The desktop saving power reaches the screen (its animation slows down); a screen that went
// hears of it no more.
TEST(HomeViewModel, PowerSavingFollowsTheDesktopWhileTheScreenLives) {
  HomeFixture f;
  // Declared before the screen that is given its address, so it outlives it even if an assertion
  // ends the test early.
  PowerSaving power;
  power.set(true);
  auto home = std::make_unique<HomeViewModel>(f.io, f.link, f.sink, f.chooser.chooser(), nullptr, &power);
  std::vector<std::set<std::string>> announced;
  home->setOnChanged([&](const std::set<std::string>& names) { announced.push_back(names); });
  EXPECT_EQ(home->snapshot()["powerSaving"], true) << "a screen opened while saving starts slow";
  power.set(false);
  EXPECT_EQ(home->snapshot()["powerSaving"], false);
  power.set(false);
  power.set(true);
  EXPECT_EQ(home->snapshot()["powerSaving"], true);
  // The snapshot follows each set at once, whereas the announcements are looked at only after the
  // core has had a turn.
  ASSERT_TRUE(f.advance(1ms));
  EXPECT_FALSE(announced.empty());
  EXPECT_TRUE(announced.back().count("powerSaving"));
  home.reset();
  power.set(false);  // would reach a screen that is gone
}

TEST(HomeViewModel, GrantingInTheChooserAddsTheCardAtOnce) {
  HomeFixture f;
  f.plug();
  f.plug(sim::SimModel::Receiver);
  f.home->open();
  ASSERT_TRUE(f.advance(400ms));
  ASSERT_TRUE(f.home->devices().empty());
  f.announced.clear();

  ASSERT_TRUE(f.home->addDevice());
  ASSERT_TRUE(f.advance(5ms));
  EXPECT_TRUE(f.home->busy());
  EXPECT_FALSE(f.home->addDevice()) << "one request at a time";
  auto offer = f.lastOffer();
  ASSERT_EQ(offer["devices"].size(), 2u);
  EXPECT_EQ(offer["devices"][0]["productName"], "KT508WX");
  EXPECT_EQ(offer["devices"][0]["vendorId"], sim::kWiredVendorId);
  EXPECT_EQ(offer["devices"][0]["productId"], sim::kSimProductId);

  const auto reloads = f.reloads();
  // The answer names the device by the key from the offer. Only the wired mouse is chosen, so the
  // receiver stays out of the list although it is plugged in.
  f.chooser.choose(offer["requestId"], {offer["devices"][0]["key"].get<std::string>()});
  ASSERT_TRUE(f.advance(20ms));  // far less than the refresh delay
  EXPECT_EQ(f.reloads(), reloads + 1);
  ASSERT_EQ(f.home->devices().size(), 1u);
  EXPECT_EQ(f.home->devices()[0].vendorId, sim::kWiredVendorId);
  EXPECT_FALSE(f.home->busy());
  EXPECT_TRUE(f.sink.console("设备授权失败").empty());

  // The next request offers only what is not granted yet.
  ASSERT_TRUE(f.home->addDevice());
  ASSERT_TRUE(f.advance(5ms));
  auto second = f.lastOffer();
  ASSERT_EQ(second["devices"].size(), 1u);
  EXPECT_EQ(second["devices"][0]["vendorId"], sim::kReceiverVendorId);
  // A fresh id for each of the two requests keeps a late answer to the first from being taken for
  // the second.
  EXPECT_NE(second["requestId"], offer["requestId"]);
}

TEST(HomeViewModel, RefusedOrEmptyRequestsLeaveTheListAndClearBusy) {
  HomeFixture f;
  f.plug();
  f.home->open();
  ASSERT_TRUE(f.advance(400ms));
  const auto reloads = f.reloads();

  // Cancelled: a console line, nothing else.
  ASSERT_TRUE(f.home->addDevice());
  ASSERT_TRUE(f.advance(5ms));
  f.chooser.cancel(f.lastOffer()["requestId"]);
  ASSERT_TRUE(f.advance(20ms));
  auto failures = f.sink.console("设备授权失败:");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("refused"), std::string::npos) << failures[0];
  EXPECT_FALSE(f.home->busy());
  EXPECT_TRUE(f.home->devices().empty());

  // Connect with nothing chosen: no grant, no reload, no failure.
  ASSERT_TRUE(f.home->addDevice());
  ASSERT_TRUE(f.advance(5ms));
  // An empty choice is an answer, unlike cancel: the failure count stays at the one left by the
  // cancelled request, and busy is cleared all the same.
  f.chooser.choose(f.lastOffer()["requestId"], {});
  ASSERT_TRUE(f.advance(20ms));
  EXPECT_EQ(f.sink.console("设备授权失败:").size(), 1u);
  EXPECT_EQ(f.reloads(), reloads);
  EXPECT_FALSE(f.home->busy());
  EXPECT_TRUE(f.home->devices().empty());
}

TEST(HomeViewModel, ThePageClosingRefusesTheOpenRequest) {
  HomeFixture f;
  f.plug();
  f.home->open();
  ASSERT_TRUE(f.home->addDevice());
  ASSERT_TRUE(f.advance(5ms));
  // Makes sure the request is really waiting for an answer, so that close has something to refuse.
  ASSERT_FALSE(f.lastOffer().is_null());
  f.chooser.close();
  ASSERT_TRUE(f.advance(5ms));
  EXPECT_EQ(f.sink.console("设备授权失败:").size(), 1u);
  EXPECT_FALSE(f.home->busy());
  EXPECT_FALSE(f.hid.userActionUnderWay());
  // A closed page never shows a chooser again: the request fails at once.
  ASSERT_TRUE(f.home->addDevice());
  ASSERT_TRUE(f.advance(5ms));
  EXPECT_EQ(f.sink.of("chooser.open").size(), 1u);
  EXPECT_EQ(f.sink.console("设备授权失败:").size(), 2u);
}

TEST(DeviceChooser, AnswersAreCheckedAgainstTheOpenRequest) {
  HomeFixture f;
  f.plug();
  // No request has been made yet, so any id is wrong, even with an empty choice.
  EXPECT_THROW(f.chooser.choose(1, {}), std::invalid_argument) << "nothing is open";
  ASSERT_TRUE(f.home->addDevice());
  ASSERT_TRUE(f.advance(5ms));
  const int id = f.lastOffer()["requestId"];
  EXPECT_THROW(f.chooser.choose(id + 1, {}), std::invalid_argument);
  EXPECT_THROW(f.chooser.cancel(id + 1), std::invalid_argument);
  // One key is on offer and the other is not. The answer is refused as a whole, so d1 is not
  // granted on the way.
  EXPECT_THROW(f.chooser.choose(id, {"d1", "nope"}), std::invalid_argument);
  EXPECT_TRUE(f.chooser.open()) << "a bad answer changes nothing";
  f.chooser.choose(id, {"d1"});
  ASSERT_TRUE(f.advance(20ms));
  EXPECT_FALSE(f.chooser.open());
  EXPECT_THROW(f.chooser.cancel(id), std::invalid_argument) << "an answered request is gone";
  // The screen was never opened in this test: the reload after a grant comes from the request
  // itself and needs no subscription.
  EXPECT_EQ(f.home->devices().size(), 1u);
}

}  // namespace
}  // namespace kt::views
