/*
 * Runs the frame of a device page against a simulated mouse: opening, hot-plug, refused access,
 * unreadable stored lists and the battery record. A test plugs a mouse in, grants it and calls
 * open, which only starts the connection; the core has to run until idle before the outcome can be
 * read. Outcomes show in the page's context, in the frame's snapshot and in the messages the sink
 * collects. The sink belongs to the base fixture, so it can still be read after the page is
 * destroyed.
 */
#include "views/frame/frame_view_model.h"

#include <gtest/gtest.h>

#include "base/paths.h"

#include "views/keys/macro_editor_view_model.h"
#include "views/keys/macro_library_view_model.h"
#include "views_fixture.h"

namespace kt::views {
namespace {

using namespace std::chrono_literals;

// The page borrows io, link, store, translator and sink from the base, which is built before it
// and destroyed after it. The frame reference points into the page, so it must be declared after
// it and dangles once a test resets the page.
struct FrameFixture : PageFixture {
  std::unique_ptr<DevicePage> page = std::make_unique<DevicePage>(io, link, store, translator, sink);
  FrameViewModel& frame = page->view<FrameViewModel>();
  // A failed ASSERT here returns from settle alone: the test is marked as failed but carries on
  // with its next line.
  void settle() { ASSERT_TRUE(drain()) << "the core stayed busy"; }
};

TEST(FrameViewModel, OpeningConnectsUnderTheGuardAndNamesTheDevice) {
  FrameFixture f;
  auto mouse = f.plug(sim::SimModel::Receiver);
  f.grantAll();
  EXPECT_EQ(f.frame.displayName(), "R4 A");
  f.frame.open("KT508WX 2.4G USB DONGLE");
  // Checked before settle on purpose: the guard is taken inside open itself, while the connection
  // waits for the core to run.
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
  // The removal has to be worked off before open, or the page could still find the mouse that is
  // going away.
  ASSERT_TRUE(f.drain());
  f.frame.open("KT508WX");
  f.settle();
  EXPECT_FALSE(f.frame.connecting());
  EXPECT_FALSE(f.page->ctx().state().deviceStatus);

  // Neither open nor grantAll is called again: the subscription made by the first open sees the
  // arrival, and the earlier grant covers the mouse when it returns.
  mouse = f.plug();
  f.settle();
  auto arrivals = f.sink.console("handleUSBConnect");
  ASSERT_FALSE(arrivals.empty());
  EXPECT_EQ(arrivals[0], "handleUSBConnect false");
  EXPECT_TRUE(f.page->ctx().state().deviceStatus) << "an arrival connects with an empty name";
  EXPECT_FALSE(f.frame.connecting()) << "the attempt with an empty name does not take the guard";
}

TEST(FrameViewModel, AMouseTheUserMayNotOpenIsNotConnectedUntilTheRuleIsApplied) {
  FrameFixture f;
  auto mouse = f.plug();
  // Set before open, so that the first attempt already meets the refusal.
  mouse->accessDenied = true;
  f.grantAll();
  f.frame.open("KT508WX");
  f.settle();
  // Nothing was read, so nothing is shown as the mouse's: not connected, no version, no mode.
  const auto& ctx = f.page->ctx();
  EXPECT_FALSE(ctx.state().deviceStatus);
  EXPECT_FALSE(ctx.connectedMouse());
  EXPECT_FALSE(ctx.state().mouseConfigInfo);
  EXPECT_TRUE(mouse->wireLog().empty());
  ASSERT_TRUE(ctx.accessDenied());
  auto denied = f.frame.snapshot()["accessDenied"];
  ASSERT_TRUE(denied.is_object()) << denied.dump();
  EXPECT_EQ(denied["node"], *ctx.accessDenied());
  EXPECT_TRUE(f.sink.of("frame.leave").empty()) << "the page stays and says why";

  // The rule applied while the page is open (udev's change event): it connects.
  mouse->accessDenied = false;
  f.backend->nodesChanged();
  // Waits for the settings to be read, the sign that a connection got through; settle then lets
  // the rest of the sequence finish before the state is checked.
  ASSERT_TRUE(f.runUntil([&] { return ctx.state().mouseConfigInfo.has_value(); }));
  f.settle();
  EXPECT_TRUE(ctx.state().deviceStatus);
  EXPECT_FALSE(ctx.accessDenied());
  EXPECT_TRUE(f.frame.snapshot()["accessDenied"].is_null());
}

TEST(FrameViewModel, StoredListsThatCannotBeReadAreToldOnceWithWhereTheyWereKept) {
  FrameFixture f;
  // Different kinds of damage: this list parses but holds the number 7 among its profiles, while
  // the macro text below is not JSON at all. Both end up in the same single notice.
  f.store.set("kx_mouse_profiles_KT508WX", R"([{"name":"mine","active":true},7])");
  f.store.set("macro_KT508WX", "[{oops");
  f.store.set("mouse_macro", "{}");
  auto mouse = f.plug();
  f.grantAll();
  f.frame.open("KT508WX");
  f.settle();
  ASSERT_TRUE(f.page->ctx().state().deviceStatus);
  auto notices = f.sink.of("notice");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0]["status"], "error");
  EXPECT_EQ(notices[0]["title"], "已保存的数据无法读取");
  // Named by what they held and where the copy is, not by their store keys.
  EXPECT_EQ(notices[0]["description"], "您的配置和宏无法读取。副本保存在 " + kt::utf8(f.store.file()) +
                                           " 中（名称后加“.corrupt”），鼠标改用新的数据。");
  // The copy is the whole original text, including the first entry, which was readable by itself.
  EXPECT_EQ(f.store.get("kx_mouse_profiles_KT508WX.corrupt"), R"([{"name":"mine","active":true},7])");

  // The next connection finds the fresh lists: nothing more to tell, and no second copy.
  f.unplug(mouse);
  // Settled between unplugging and plugging, so that the page sees a removal and then an arrival,
  // and really connects a second time.
  f.settle();
  mouse = f.plug();
  f.settle();
  ASSERT_TRUE(f.page->ctx().state().deviceStatus);
  EXPECT_EQ(f.sink.of("notice").size(), 1u);
  for (const char* key : {"mouse_macro", "kx_mouse_profiles_KT508WX", "macro_KT508WX"})
    EXPECT_FALSE(f.store.get(std::string(key) + ".corrupt.2")) << key;
}

TEST(FrameViewModel, RemovalLeavesThePageUnlessMatchModeIsOn) {
  for (bool matchMode : {false, true}) {
    FrameFixture f;
    auto mouse = f.plug();
    f.grantAll();
    f.frame.open("KT508WX");
    f.settle();
    ASSERT_TRUE(f.page->ctx().state().deviceStatus);
    // Must be set before the mouse goes, since the removal is what consults it. Off: one leave
    // message, status false, no mouse. On: no message, and the context keeps its status and its
    // mouse object although the device is unplugged.
    f.page->ctx().setMatchMode(matchMode);
    f.unplug(mouse);
    ASSERT_TRUE(f.drain());
    EXPECT_EQ(f.sink.of("frame.leave").size(), matchMode ? 0u : 1u) << matchMode;
    EXPECT_EQ(f.page->ctx().state().deviceStatus, matchMode) << matchMode;
    EXPECT_EQ(f.page->ctx().connectedMouse() != nullptr, matchMode) << matchMode;
  }
}

// A macro dialog open when the mouse goes keeps the page: the recording stops, a save changes
// the library only, and the page leaves (naming the device) once the dialog closes, unless
// the mouse came back meanwhile.
TEST(FrameViewModel, AnOpenMacroDialogHoldsThePageUntilItCloses) {
  for (bool comesBack : {false, true}) {
    FrameFixture f;
    auto mouse = f.plug();
    f.grantAll();
    f.frame.open("KT508WX");
    f.settle();
    auto& library = f.page->view<MacroLibraryViewModel>();
    auto& editor = f.page->view<MacroEditorViewModel>();
    library.openCreate();
    library.nameMacro("held");
    library.chooseMode(0);
    editor.startRecording(0);
    // Only the press is recorded, with no release and no stopRecording, so the removal interrupts
    // a recording with a key still down. The save below must work from that.
    RecordedInput press;
    press.code = "KeyA";
    press.down = true;
    press.time = 5;
    editor.record(press);
    // Drops the traffic of the connection, so that the later check for an empty log covers just
    // the time after the removal.
    mouse->clearWireLog();
    f.unplug(mouse);
    f.settle();
    EXPECT_TRUE(f.sink.of("frame.leave").empty()) << comesBack;
    EXPECT_EQ(f.frame.snapshot()["waitingToLeave"], true) << comesBack;
    EXPECT_FALSE(editor.recording()) << comesBack;
    EXPECT_TRUE(library.save());
    f.settle();
    EXPECT_EQ(f.page->ctx().macro().macroList().size(), 1u) << comesBack;
    // The handle of the unplugged mouse stays readable. This check has to come before the variable
    // is given the new mouse, whose connection writes to a log of its own.
    EXPECT_TRUE(mouse->wireLog().empty()) << "nothing goes out without a mouse";
    if (comesBack) {
      mouse = f.plug();
      f.settle();
      ASSERT_TRUE(f.page->ctx().connectedMouse());
    }
    library.exit();  // saved: it closes at once
    f.settle();
    // False in both passes for different reasons: the returned mouse cancelled the wait, or the
    // wait ended with the leave message checked below.
    EXPECT_EQ(f.frame.snapshot()["waitingToLeave"], false) << comesBack;
    if (comesBack) {
      EXPECT_TRUE(f.sink.of("frame.leave").empty());
    } else {
      ASSERT_EQ(f.sink.of("frame.leave").size(), 1u);
      EXPECT_EQ(f.sink.of("frame.leave")[0]["device"], "KT508WX");
    }
  }
}

TEST(FrameViewModel, ThePageClosingStopsFollowingHotPlug) {
  FrameFixture f;
  auto mouse = f.plug();
  f.grantAll();
  f.frame.open("KT508WX");
  f.settle();
  // From here f.frame dangles; just the sink and the core may be used.
  f.page.reset();
  f.unplug(mouse);
  f.plug();
  // Lets the removal and the arrival be delivered. Without it the empty sink would prove nothing,
  // as a subscription left behind would not have had its turn.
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
  // The mouse's reports reach the context through the core, so the record changes only after it
  // has run.
  ASSERT_TRUE(f.drain());
  EXPECT_EQ(batteryAndWired(ctx), (Json{{"battery", 100}, {"wired", 1}, {"charge", 1}, {"online", 3}}))
      << "a level of 0 reads as 100";
  mouse->changeBattery(57, false);
  ASSERT_TRUE(f.drain());
  EXPECT_EQ(batteryAndWired(ctx)["battery"], 57);
  EXPECT_EQ(batteryAndWired(ctx)["charge"], 0);
  // The mouse is still plugged in here. The record depends on the context's connection, so the
  // last level of 57 is dropped for the fixed values.
  ctx.disconnectMouse();
  EXPECT_EQ(batteryAndWired(ctx), (Json{{"battery", 100}, {"wired", 1}, {"charge", 0}, {"online", 0}}));
}

TEST(FrameViewModel, ReceiverReportsNotWired) {
  FrameFixture f;
  f.plug(sim::SimModel::Receiver);
  f.grantAll();
  // An empty name still connects a granted mouse, here the receiver. Its wired value of 0 also
  // tells a real record from the fixed one, which says 1.
  f.frame.open("");
  f.settle();
  ASSERT_TRUE(f.page->ctx().connectedMouse());
  EXPECT_EQ(batteryAndWired(f.page->ctx())["wired"], 0);
}

}  // namespace
}  // namespace kt::views
