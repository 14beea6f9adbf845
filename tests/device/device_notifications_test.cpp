// The mouse's own reports: decoding, dispatch to the first listener of a name, the callback
// slot, the one-shot wait; and the hot-plug monitor.
#include <gtest/gtest.h>

#include "hid/hid_connection_monitor.h"
#include "mouse_fixture.h"

namespace kt::device {
namespace {

using namespace std::chrono_literals;

// Builds a report from its first byte and a list of position and value pairs; all other bytes are
// 0. Positions count from 0.
Bytes reportWith(int a0, std::initializer_list<std::pair<int, int>> bytes) {
  Bytes report(63, 0);
  report[0] = static_cast<std::uint8_t>(a0);
  // at() throws for a position of 63 or more, so a mistyped index fails the test and does not
  // write past the report.
  for (auto [at, value] : bytes) report.at(static_cast<std::size_t>(at)) = static_cast<std::uint8_t>(value);
  return report;
}

struct DecodeCase {
  const char* name;
  Bytes report;
  const char* listener;  // empty: not a notification
  // Compared as compact JSON text, so the member order and the lack of spaces matter.
  const char* payload;
};

class NotificationDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(NotificationDecoding, NamesAndPayloads) {
  auto decoded = decodeNotification(GetParam().report);
  // For reports that are no notification the decoder must return nothing; leaving here keeps the
  // checks below from reading an empty result.
  if (std::string(GetParam().listener).empty()) {
    EXPECT_FALSE(decoded);
    return;
  }
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->first, GetParam().listener);
  EXPECT_EQ(payloadToJson(decoded->second).dump(), GetParam().payload);
}

// Stage and rate arrive counted from 1 and are handed on counted from 0: bytes 8 and 9 holding 3
// and 4 give dpi 2 and reportRate 3. Battery level and charge flag are passed on unchanged. First
// bytes 240 and 19 are not enough alone; byte 1 must be 237 or 226 as well. The empty report
// checks that no byte is read before the length is known. GoogleTest needs unique case names made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    DeviceNotifications, NotificationDecoding,
    ::testing::Values(
        DecodeCase{"statu", reportWith(250, {{8, 3}, {9, 4}}), "statu", R"({"dpi":2,"reportRate":3})"},
        DecodeCase{"statu_208_excluded", reportWith(250, {{8, 208}, {9, 4}}), "", ""},
        DecodeCase{"battery", reportWith(48, {{7, 85}, {8, 1}}), "battery", R"({"battery":85,"charge_flag":1})"},
        DecodeCase{"battery_level_0", reportWith(48, {}), "battery", R"({"battery":0,"charge_flag":0})"},
        DecodeCase{"mouse_status", reportWith(240, {{1, 237}, {8, 2}}), "mouse_status", R"({"mouse_status":2})"},
        DecodeCase{"f0_without_ed", reportWith(240, {{1, 3}, {8, 2}}), "", ""},
        DecodeCase{"match", reportWith(19, {{1, 226}}), "match", "{}"},
        DecodeCase{"19_without_e2", reportWith(19, {{1, 1}}), "", ""},
        DecodeCase{"bindings_answer", reportWith(8, {}), "", ""}, DecodeCase{"empty", Bytes{}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// No executor is set here, so handleReport delivers before it returns and the calls can be checked
// without running a loop.
TEST(DeviceNotifications, OnlyTheFirstListenerOfANameIsCalledThenTheSlot) {
  auto n = std::make_shared<DeviceNotifications>();
  std::vector<std::string> calls;
  n->onListeners.push_back({"battery", [&](const NotificationPayload&) { calls.push_back("battery1"); }});
  n->onListeners.push_back({"statu", [&](const NotificationPayload& p) {
                              calls.push_back("statu" + std::to_string(std::get<StatuReport>(p).dpi));
                            }});
  n->onListeners.push_back({"battery", [&](const NotificationPayload&) { calls.push_back("battery2"); }});
  // The slot is separate from the named listeners and is called after them, with the stage and
  // rate as plain numbers.
  n->onChangeDpiAndReportRate = [&](int dpi, int rate) {
    calls.push_back("slot" + std::to_string(dpi) + std::to_string(rate));
  };

  n->handleReport(reportWith(48, {{7, 50}}));
  n->handleReport(reportWith(250, {{8, 3}, {9, 4}}));
  // Decodes to nothing because byte 8 is 208, so neither the listener nor the slot is called.
  n->handleReport(reportWith(250, {{8, 208}}));
  n->handleReport(reportWith(19, {{1, 226}}));  // no "match" listener: nothing
  EXPECT_EQ(calls, (std::vector<std::string>{"battery1", "statu2", "slot23"}));
}

// A flood of battery reports costs one delivery per pass of the loop, with the latest; a stage
// change or a pairing report is never held back.
TEST(DeviceNotifications, StateReportsBeforeTheLoopComesRoundAreDeliveredOnceAsTheLatest) {
  asio::io_context io;
  auto n = std::make_shared<DeviceNotifications>();
  // With an executor set, battery reports wait for the loop, while other notifications are still
  // delivered inside handleReport.
  n->setExecutor(io.get_executor());
  std::vector<std::string> calls;
  n->onListeners.push_back({"battery", [&](const NotificationPayload& p) {
                              calls.push_back("battery" + std::to_string(std::get<BatteryReport>(p).battery));
                            }});
  n->onListeners.push_back({"match", [&](const NotificationPayload&) { calls.push_back("match"); }});
  int observed = 0;
  // The observer sees every delivered notification whatever its name, which makes the stage change
  // countable although no listener is registered for it.
  n->observe([&](const std::string&, const NotificationPayload&) { ++observed; });
  // The last round has i = 8699, and 1 + 8699 % 100 is 100, the level that must be delivered in
  // the end.
  for (int i = 0; i < 8700; ++i) n->handleReport(reportWith(48, {{7, static_cast<std::uint8_t>(1 + i % 100)}}));
  n->handleReport(reportWith(250, {{8, 3}, {9, 4}}));
  n->handleReport(reportWith(19, {{1, 226}}));
  // The pairing overtakes the battery reports that came before it, so listeners cannot rely on
  // order between the two kinds.
  EXPECT_EQ(calls, (std::vector<std::string>{"match"}));
  EXPECT_EQ(observed, 2);                     // the stage change and the pairing
  EXPECT_EQ(n->lastBattery()->battery, 100);  // the newest at once
  // One pass delivers the waiting report: a single call for 8700 reports, and one more for the
  // observer.
  io.poll();
  EXPECT_EQ(calls, (std::vector<std::string>{"match", "battery100"}));
  EXPECT_EQ(observed, 3);
  n->handleReport(reportWith(48, {{7, 7}}));
  // The earlier poll ran out of work and left the io_context stopped; without restart() the next
  // poll would return at once and deliver nothing. The new report shows that a delivery can be
  // scheduled again after the first.
  io.restart();
  io.poll();
  EXPECT_EQ(calls.back(), "battery7");
}

TEST(DeviceNotifications, SlotIsCalledWithoutAStatuListener) {
  auto n = std::make_shared<DeviceNotifications>();
  // Optional, so that a call with stage 0 and rate 0 can be told from no call at all.
  std::optional<std::pair<int, int>> seen;
  n->onChangeDpiAndReportRate = [&](int dpi, int rate) { seen = {dpi, rate}; };
  n->handleReport(reportWith(250, {{8, 1}, {9, 1}}));
  EXPECT_EQ(seen, (std::pair<int, int>{0, 0}));
}

TEST(DeviceNotifications, OneShotWaitTakesThePayloadAndRemovesEveryListenerOfItsName) {
  asio::io_context io;
  auto n = std::make_shared<DeviceNotifications>();
  // The wait registers its listener here and not when it is awaited. It is therefore the first one
  // for "battery", ahead of the one added next, and gets the report.
  auto wait = n->waitOnce(io.get_executor(), "battery");
  n->onListeners.push_back({"battery", [](const NotificationPayload&) {}});
  n->onListeners.push_back({"statu", [](const NotificationPayload&) {}});
  // The report arrives before anyone awaits: it is not missed.
  n->handleReport(reportWith(48, {{7, 61}}));
  auto payload = testing::runCoroutine(io, wait->wait(1000ms));
  ASSERT_TRUE(payload);
  EXPECT_EQ(std::get<BatteryReport>(*payload).battery, 61);
  // Completing the wait removed the test's own battery listener too, not only the one the wait had
  // added; listeners of other names stay.
  ASSERT_EQ(n->onListeners.size(), 1u);
  EXPECT_EQ(n->onListeners[0].name, "statu");
}

TEST(DeviceNotifications, OneShotWaitEndsEmptyAtItsLimit) {
  asio::io_context io;
  auto n = std::make_shared<DeviceNotifications>();
  auto wait = n->waitOnce(io.get_executor(), "match");
  auto start = nowMs();
  EXPECT_FALSE(testing::runCoroutine(io, wait->wait(50ms)));
  // The limit is 50 ms; 45 leaves room for the millisecond clock's rounding.
  EXPECT_GE(nowMs() - start, 45);
  // A wait that timed out takes its listener away as well, so it cannot catch a later report.
  EXPECT_TRUE(n->onListeners.empty());
}

TEST(DeviceNotifications, SimulatedMouseButtonsReachTheDevice) {
  testing::MouseFixture f;
  std::vector<std::string> seen;
  f.device->onListeners().push_back({"statu", [&](const NotificationPayload& p) {
                                       auto s = std::get<StatuReport>(p);
                                       seen.push_back("dpi" + std::to_string(s.dpi) + "/" +
                                                      std::to_string(s.reportRate));
                                     }});
  f.device->onListeners().push_back({"battery", [&](const NotificationPayload& p) {
                                       seen.push_back("battery" + std::to_string(std::get<BatteryReport>(p).battery));
                                     }});
  // Factory state: 6 stages, stage 1 (0-based), 1000 Hz. The button cycles 2..5, then back to 0.
  for (int i = 0; i < 5; ++i) f.mouse->pressDpiButton();
  // The stage is back at 0 by now, so this report reads "dpi0/1": a rate change carries the
  // current stage with it.
  f.mouse->changeReportRate(1);
  f.mouse->changeBattery(15, true);
  // Reports arrive through the loop, so everything pending has to be handled before the list is
  // compared.
  ASSERT_TRUE(f.drain());
  EXPECT_EQ(seen, (std::vector<std::string>{"dpi2/3", "dpi3/3", "dpi4/3", "dpi5/3", "dpi0/3", "dpi0/1", "battery15"}));
  // The next command's read starts in a later millisecond, so these reports are stale to it.
  const auto last = nowMs();
  // Keeps the loop running until the millisecond clock has moved on.
  ASSERT_TRUE(f.runUntil([&] { return nowMs() > last; }));
  auto config = f.run(f.device->getMouseConfigInfo());
  ASSERT_TRUE(config);
  // The settings read by command must match what the reports announced: stage 0 after five presses
  // and rate 1.
  EXPECT_EQ(config->dpi_index, 0);
  EXPECT_EQ(config->report_rate, 1);
}

TEST(DeviceNotifications, NewestDeviceObjectTakesTheHandlersSlot) {
  testing::MouseFixture f;
  int first = 0, second = 0;
  // Set before the second object exists, so a count of 0 below shows that the later one took its
  // place.
  f.device->onChangeDpiAndReportRate() = [&](int, int) { ++first; };
  // Shares the link and address of the first object, which is still alive; both stand for the same
  // mouse.
  MouseDevice newer{CommandChannel(f.link, f.address)};
  newer.onChangeDpiAndReportRate() = [&](int, int) { ++second; };
  f.mouse->pressDpiButton();
  ASSERT_TRUE(f.drain());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(HidConnectionMonitor, DispatchFollowsStartAndStopAndEachCallbackRunsOncePerEvent) {
  testing::SimFixture f;
  auto mouse = f.plug();
  f.grantAll();
  HidConnectionMonitor monitor(&f.hid);
  std::vector<std::string> events;
  // The callback object is kept because off() needs the same one to find what it should remove.
  auto onConnect = makeMonitorCallback([&](const HidDevicePtr& d) { events.push_back("connect " + d->productName()); });
  auto onRemove = makeMonitorCallback([&](const HidDevicePtr& d) { events.push_back("remove " + d->productName()); });
  EXPECT_TRUE(monitor.on("connect", onConnect));
  EXPECT_TRUE(monitor.on("remove", onRemove));
  // Only known event names are accepted; for any other the result is false.
  EXPECT_FALSE(monitor.on("change", onConnect));

  monitor.startMonitoring();
  monitor.startMonitoring();  // subscribes once however often it starts
  f.unplug(mouse);
  ASSERT_TRUE(f.drain());
  f.backend->plug(mouse);
  ASSERT_TRUE(f.drain());
  EXPECT_EQ(events, (std::vector<std::string>{"remove KT508WX", "connect KT508WX"}));

  events.clear();
  monitor.stopMonitoring();
  f.unplug(mouse);
  // The loop is run although nothing is expected; otherwise an event still waiting would go
  // unnoticed.
  ASSERT_TRUE(f.drain());
  f.backend->plug(mouse);
  ASSERT_TRUE(f.drain());
  EXPECT_TRUE(events.empty()) << "stopped monitoring passes nothing on";

  // Callbacks survive a stop: "remove" is heard again without being registered anew, while
  // "connect" is taken off before the mouse is plugged back in.
  monitor.startMonitoring();
  monitor.off("connect", onConnect);
  f.unplug(mouse);
  ASSERT_TRUE(f.drain());
  f.backend->plug(mouse);
  ASSERT_TRUE(f.drain());
  EXPECT_EQ(events, (std::vector<std::string>{"remove KT508WX"}));
}

TEST(HidConnectionMonitor, OffRemovesEveryOccurrence) {
  HidConnectionMonitor monitor(nullptr);
  int calls = 0;
  auto cb = makeMonitorCallback([&](const HidDevicePtr&) { ++calls; });
  // Registering the same callback twice keeps both entries, so one event calls it twice.
  monitor.on("connect", cb);
  monitor.on("connect", cb);
  monitor.startMonitoring();  // no HID service: nothing to subscribe to, dispatch still switches
  // Dispatch can be driven directly; the callback ignores its argument, so a null device does no
  // harm here.
  monitor.onConnect(nullptr);
  EXPECT_EQ(calls, 2);
  // A single off() clears both entries, so the count stays at 2 after the next event.
  monitor.off("connect", cb);
  monitor.onConnect(nullptr);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace kt::device
