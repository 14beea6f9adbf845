// The assignment view's rules against the simulated mouse: what a palette click, a drop and
// the restores store, send and refuse.
#include <gtest/gtest.h>

#include "device_page_fixture.h"
#include "keys/key_tables.h"

namespace kt::views {
namespace {

using testing::bindingOf;
using testing::DevicePageFixture;
using testing::slotOf;

constexpr int kWriteBindings = device::MouseCommand::WriteBindings;

// A palette position as assignRow takes it: the index of a group, then the index of a row within
// that group.
struct RowAt {
  std::size_t group, row;
};

// Where a row of a palette is, found by its name.
RowAt rowNamed(const std::vector<keys::KeyGroup>& groups, const std::string& name) {
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (std::size_t r = 0; r < groups[g].keycodes.size(); ++r)
      if (groups[g].keycodes[r].name == name) return {g, r};
  // ADD_FAILURE records the failure without returning, which a function with a return value needs,
  // as the ASSERT macros return void. The caller then goes on with the first row, but the test has
  // already failed.
  ADD_FAILURE() << "no row " << name;
  return {0, 0};
}

// These three helpers match the palette names passed to assignRow: "systemKey" reads systemKey,
// "keyboardKey" reads keyboard and "order" reads other. A row looked up in one palette has no
// meaning in another.
RowAt systemRow(const std::string& name) { return rowNamed(keys::newKeyInfos().systemKey, name); }
RowAt keyboardRow(const std::string& name) { return rowNamed(keys::newKeyInfos().keyboard, name); }
RowAt orderRow(const std::string& name) { return rowNamed(keys::newKeyInfos().other, name); }

TEST(ButtonAssignment, ClickingARowStoresSendsAndTellsWhatWasSet) {
  DevicePageFixture f;
  f.connect();
  // assignRow takes no button of its own and writes to the selected one, so the selection has to
  // come first.
  f.keys().setSelKeyIndex(1);
  auto at = systemRow("scrollUp");
  ASSERT_TRUE(f.keys().assignRow("systemKey", at.group, at.row));
  // Sending happens on the loop, so the frame reaches the simulated mouse only once settle has run
  // it. Checks of the wire log or the firmware before this point would see the old state.
  f.settle();

  // The device context, the active profile and the mouse, in one go.
  EXPECT_EQ(bindingOf(f.bindings()[1]), (std::vector<int>{33, 56, 1, 0}));
  EXPECT_EQ(f.bindings()[1].keyName, "Scroll wheel up");  // translated when stored
  EXPECT_EQ(f.bindings()[1].lang, "104");                 // the rest of the record stays
  auto profile = Json(f.ctx().profile().profiles()[0])["mouseKeys"][1];
  EXPECT_EQ(profile["type"], 33);
  EXPECT_EQ(profile["code2"], 1);
  auto frames = f.framesWithCommand(kWriteBindings);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(slotOf(frames[0], 1), (std::vector<int>{33, 56, 1, 0}));
  // A write carries the other buttons as well as the changed one, so slot 0 has to repeat the left
  // button's present binding.
  EXPECT_EQ(slotOf(frames[0], 0), (std::vector<int>{32, 1, 0, 0}));
  EXPECT_EQ(f.mouse->firmware().binding(1), (std::array<std::uint8_t, 4>{33, 56, 1, 0}));

  ASSERT_EQ(f.sink.notices.size(), 1u);
  EXPECT_EQ(f.sink.notices[0].title, "Have set\xEF\xBC\x9AScroll wheel up");
  EXPECT_EQ(f.sink.notices[0].status, "info");
  EXPECT_EQ(f.sink.notices[0].durationMs, 3000);
  EXPECT_TRUE(f.sink.notices[0].closable);

  // The snapshot is built from the context after the change: one button away from its factory
  // function is enough to turn allAtDefault false.
  auto callouts = f.keys().snapshot()["callouts"];
  EXPECT_EQ(callouts[1]["label"], "Scroll wheel up");
  EXPECT_EQ(callouts[1]["atDefault"], false);
  EXPECT_EQ(f.keys().snapshot()["allAtDefault"], false);
}

TEST(ButtonAssignment, EachPaletteStoresItsOwnFormOfTheName) {
  struct Case {
    const char* palette;
    RowAt row;
    // The name kept in the binding can differ from the one in the notice. The system palette
    // stores the translated text, so "copy" becomes "Copy", while the order palette stores the
    // row's own name: "forbidden" stays as it is and only the notice says "Disable".
    const char* stored;
    std::vector<int> binding;
    const char* notice;
  };
  for (const auto& c : {
           Case{"systemKey", systemRow("copy"), "Copy", {16, 1, 6, 0}, "Copy"},
           Case{"keyboardKey", keyboardRow("F5"), "F5", {16, 0, 62, 0}, "F5"},
           Case{"order", orderRow("Ctrl + Z"), "Ctrl + Z", {16, 1, 29, 0}, "Ctrl + Z"},
           Case{"order", orderRow("forbidden"), "forbidden", {32, 0, 0, 0}, "Disable"},
           Case{"order", orderRow("fireKey"), "fireKey", {33, 97, 0, 0}, "Fire key"},
           Case{"order", orderRow("dpiSwitch"), "dpiSwitch", {240, 1, 3, 0}, "DPI switch"},
       }) {
    // Each case gets a fresh page and mouse, so the first write-bindings frame is the one made by
    // this case and no earlier assignment shows in it.
    DevicePageFixture f;
    f.connect();
    f.keys().setSelKeyIndex(2);
    ASSERT_TRUE(f.keys().assignRow(c.palette, c.row.group, c.row.row)) << c.stored;
    f.settle();
    EXPECT_EQ(f.bindings()[2].keyName, c.stored);
    EXPECT_EQ(bindingOf(f.bindings()[2]), c.binding) << c.stored;
    // at(0) throws when no frame was sent, so a missing write fails the test instead of reading
    // past the end.
    EXPECT_EQ(slotOf(f.framesWithCommand(kWriteBindings).at(0), 2), c.binding) << c.stored;
    EXPECT_EQ(f.sink.titles().back(), std::string("Have set\xEF\xBC\x9A") + c.notice);
  }
}

TEST(ButtonAssignment, TheLeftButtonIsNeverChangedAndNothingIsSent) {
  DevicePageFixture f;
  f.connect();
  f.keys().setSelKeyIndex(0);  // selecting it is allowed
  auto at = systemRow("scrollUp");
  // The refusal is a false result with a notice, not an exception, and it holds for both ways of
  // assigning: through the selection and by a drop.
  EXPECT_FALSE(f.keys().assignRow("systemKey", at.group, at.row));
  EXPECT_FALSE(f.keys().dropOnCallout(0, R"({"type":16,"keyName":"F5","code1":0,"code2":62,"code3":0})"));
  f.settle();
  // connect() empties the wire log and the notices, so whatever is found here comes from the two
  // refused attempts.
  EXPECT_TRUE(f.mouse->wireLog().empty());
  EXPECT_EQ(bindingOf(f.bindings()[0]), (std::vector<int>{32, 1, 0, 0}));
  EXPECT_EQ(f.sink.titles(),
            (std::vector<std::string>{"Left button modification not allowed", "Left button modification not allowed"}));
}

TEST(ButtonAssignment, ADropAssignsToItsCalloutAndKeepsTheSelection) {
  DevicePageFixture f;
  f.connect();
  f.keys().setSelKeyIndex(2);
  ASSERT_TRUE(f.keys().dropOnCallout(3, R"({"type":16,"keyName":"F5","code1":0,"code2":62,"code3":0})"));
  // The payload as an object is taken too, and numbers written as text.
  ASSERT_TRUE(f.keys().dropOnCallout(
      4, Json{{"type", "33"}, {"keyName", "scrollDown"}, {"code1", 56}, {"code2", 255}, {"code3", 0}}));
  f.settle();
  // The drops went to buttons 3 and 4, yet button 2 is still selected: a drop names its own target
  // and does not pass through the selection.
  EXPECT_EQ(f.ctx().state().selKeyIndex, 2);
  EXPECT_EQ(bindingOf(f.bindings()[3]), (std::vector<int>{16, 0, 62, 0}));
  EXPECT_EQ(f.bindings()[3].keyName, "F5");
  EXPECT_EQ(bindingOf(f.bindings()[4]), (std::vector<int>{33, 56, 255, 0}));
  // The literal is split because F is a hexadecimal digit: written together, the escape would
  // swallow the F and the 5 after it.
  EXPECT_EQ(f.sink.titles(), (std::vector<std::string>{"Have set\xEF\xBC\x9A"
                                                       "F5",
                                                       "Have set\xEF\xBC\x9AScroll wheel down"}));
  auto frames = f.framesWithCommand(kWriteBindings);
  // Each drop sends its own frame. The second one holds both changes, as it is made from the
  // bindings left by the first.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(slotOf(frames[1], 3), (std::vector<int>{16, 0, 62, 0}));
  EXPECT_EQ(slotOf(frames[1], 4), (std::vector<int>{33, 56, 255, 0}));
}

TEST(ButtonAssignment, DataThatIsNotAFunctionChangesNothing) {
  DevicePageFixture f;
  f.connect();
  // Each payload breaks one condition: being an object, having a text name, a known type, whole
  // codes within a byte, or a macro that exists. Type 112 is refused here because no macro has
  // been put in the library.
  for (const Json& data :
       {Json("not json"), Json("[1,2]"), Json::object(), Json(42),
        Json{{"type", 16}, {"code1", 0}, {"code2", 4}, {"code3", 0}},                      // no name
        Json{{"type", 16}, {"keyName", 5}, {"code1", 0}, {"code2", 4}, {"code3", 0}},      // name not text
        Json{{"type", 7}, {"keyName", "x"}, {"code1", 0}, {"code2", 4}, {"code3", 0}},     // unknown type
        Json{{"type", 16}, {"keyName", "x"}, {"code1", 0}, {"code2", 300}, {"code3", 0}},  // not a byte
        Json{{"type", 16}, {"keyName", "x"}, {"code1", -1}, {"code2", 4}, {"code3", 0}},
        Json{{"type", 16}, {"keyName", "x"}, {"code1", 0.5}, {"code2", 4}, {"code3", 0}},
        Json{{"type", 112}, {"keyName", "gone"}, {"code1", 0}, {"code2", 0}, {"code3", 0}}}) {  // no macro 0
    EXPECT_FALSE(f.keys().dropOnCallout(2, data)) << data.dump();
    // The same data is tried again as JSON text, the other form a drop accepts. For the plain
    // strings, dump() adds quotes, so the text parses to a string, which is still not an object.
    EXPECT_FALSE(f.keys().dropOnCallout(2, Json(data.dump()))) << data.dump();
  }
  // A drop outside the buttons is no drop either.
  EXPECT_FALSE(f.keys().dropOnCallout(7, R"({"type":16,"keyName":"F5","code1":0,"code2":62,"code3":0})"));
  f.settle();
  EXPECT_TRUE(f.mouse->wireLog().empty());
  // Unlike the refusal for the left button, malformed data is turned down without a notice.
  EXPECT_TRUE(f.sink.notices.empty());
  EXPECT_EQ(bindingOf(f.bindings()[2]), (std::vector<int>{32, 4, 0, 0}));
}

TEST(ButtonAssignment, RequestsOutsideTheViewAreRefusedWithoutAChange) {
  DevicePageFixture f;
  f.connect();
  // Position 5 is the first past the five buttons. Below them, -1 stands for no selection in the
  // state, so -2 is the first value with no meaning at all.
  EXPECT_THROW(f.keys().setSelKeyIndex(5), std::invalid_argument);
  EXPECT_THROW(f.keys().setSelKeyIndex(-2), std::invalid_argument);
  auto at = systemRow("scrollUp");
  EXPECT_THROW(f.keys().assignRow("systemKey", at.group, at.row), std::invalid_argument);  // nothing selected
  f.keys().setSelKeyIndex(1);
  EXPECT_THROW(f.keys().assignRow("nope", 0, 0), std::invalid_argument);
  // The group and the row are checked separately: first a group that does not exist, then a
  // missing row in a group that does.
  EXPECT_THROW(f.keys().assignRow("systemKey", 99, 0), std::invalid_argument);
  EXPECT_THROW(f.keys().assignRow("systemKey", 0, 99), std::invalid_argument);
  f.settle();
  EXPECT_TRUE(f.mouse->wireLog().empty());
  EXPECT_EQ(bindingOf(f.bindings()[1]), (std::vector<int>{32, 2, 0, 0}));
}

TEST(ButtonAssignment, RestoringOneButtonClearsTheSelectionAndSendsItsDefault) {
  DevicePageFixture f;
  f.connect();
  auto callouts = f.keys().snapshot()["callouts"];
  ASSERT_EQ(callouts.size(), 5u);
  for (const auto& c : callouts) EXPECT_EQ(c["atDefault"], true);
  EXPECT_EQ(f.keys().snapshot()["allAtDefault"], true);

  f.keys().setSelKeyIndex(3);
  auto at = keyboardRow("A");
  f.keys().assignRow("keyboardKey", at.group, at.row);
  f.settle();
  EXPECT_EQ(f.keys().snapshot()["allAtDefault"], false);
  // Assigning "A" has already sent a frame. Emptying the log leaves only what the restore sends,
  // which the count of one below relies on.
  f.mouse->clearWireLog();

  // restoreDefault is a coroutine: run() drives the loop until it finishes and hands back its
  // result, and settle() then runs whatever it left queued.
  EXPECT_TRUE(f.run(f.keys().restoreDefault(3)));
  f.settle();
  EXPECT_EQ(f.ctx().state().selKeyIndex, -1);
  EXPECT_EQ(bindingOf(f.bindings()[3]), (std::vector<int>{32, 8, 0, 0}));
  // The restore brings back the factory name together with the codes, so the label does not keep
  // showing the replaced function.
  EXPECT_EQ(f.bindings()[3].keyName, "backward");
  auto frames = f.framesWithCommand(kWriteBindings);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(slotOf(frames[0], 3), (std::vector<int>{32, 8, 0, 0}));
  EXPECT_EQ(f.keys().snapshot()["allAtDefault"], true);
}

TEST(ButtonAssignment, RestoringAllSendsTheMouseItsFactoryBindings) {
  DevicePageFixture f;
  f.connect();
  f.keys().setSelKeyIndex(1);
  auto at = systemRow("mute");
  f.keys().assignRow("systemKey", at.group, at.row);
  f.keys().setSelKeyIndex(4);
  // Two buttons are changed, so that a restore reaching only the last or the selected one would be
  // noticed.
  f.keys().assignRow("systemKey", at.group, at.row);
  f.settle();
  f.mouse->clearWireLog();

  EXPECT_TRUE(f.run(f.keys().restoreAll()));
  f.settle();
  EXPECT_EQ(f.ctx().state().selKeyIndex, -1);
  // The factory functions share type 32, and code1 doubles with the position: 1, 2, 4, 8, 16 for
  // positions 0 to 4.
  const std::vector<std::vector<int>> factory = {
      {32, 1, 0, 0}, {32, 2, 0, 0}, {32, 4, 0, 0}, {32, 8, 0, 0}, {32, 16, 0, 0}};
  for (int p = 0; p < 5; ++p) {
    EXPECT_EQ(bindingOf(f.bindings()[p]), factory[p]);
    EXPECT_EQ(Json(f.ctx().profile().profiles()[0])["mouseKeys"][p]["code1"], factory[p][1]);
  }
  auto frames = f.framesWithCommand(kWriteBindings);
  ASSERT_EQ(frames.size(), 1u);
  // The whole frame is compared, not just its slots, so the bytes outside the five buttons have to
  // match the factory frame too.
  EXPECT_EQ(frames[0], device::factoryBindingsFrame());
  EXPECT_EQ(f.keys().snapshot()["allAtDefault"], true);
}

TEST(ButtonAssignment, WithoutAMouseAssignmentsStillChangeTheContextButRestoresDoNothing) {
  DevicePageFixture f;
  f.connect();
  // Disconnecting after a connection leaves the bindings and the profile in the context, so there
  // is still something for an assignment to change.
  f.ctx().disconnectMouse();
  f.keys().setSelKeyIndex(2);
  auto at = keyboardRow("F5");
  EXPECT_TRUE(f.keys().assignRow("keyboardKey", at.group, at.row));
  f.keys().setSelKeyIndex(2);
  // Both restores report false and leave the F5 binding, the profile and the selection alone,
  // although the assignment before them went through without a mouse.
  EXPECT_FALSE(f.run(f.keys().restoreDefault(2)));
  EXPECT_FALSE(f.run(f.keys().restoreAll()));
  f.settle();
  EXPECT_EQ(f.ctx().state().selKeyIndex, 2);  // a restore that cannot run changes nothing
  EXPECT_TRUE(f.mouse->wireLog().empty());
  EXPECT_EQ(bindingOf(f.bindings()[2]), (std::vector<int>{16, 0, 62, 0}));
  EXPECT_EQ(Json(f.ctx().profile().profiles()[0])["mouseKeys"][2]["code2"], 62);
}

TEST(ButtonAssignment, CalloutsFollowTheContextAndShowMacroNamesAsStored) {
  DevicePageFixture f;
  EXPECT_TRUE(f.keys().snapshot()["callouts"].empty());  // no bindings yet: nothing drawn
  std::set<std::string> announced;
  // Names are gathered over all calls, as one connection may announce changes in several steps.
  // The callback is set before connect() so that none is missed.
  f.keys().setOnChanged([&](const std::set<std::string>& names) { announced.insert(names.begin(), names.end()); });
  f.connect();
  EXPECT_TRUE(announced.count("callouts"));
  auto callouts = f.keys().snapshot()["callouts"];
  ASSERT_EQ(callouts.size(), 5u);
  EXPECT_EQ(callouts[0]["label"], "Left button");
  EXPECT_EQ(callouts[0]["translateLabel"], true);
  EXPECT_EQ(callouts[2]["layout"]["keyLeft"], 290);
  EXPECT_EQ(f.keys().snapshot()["variant"], "");
  EXPECT_EQ(f.keys().snapshot()["picture"], "mouse_n6");  // drawn for mouse_info_n6

  // The macro has to be in the library before the drop, since a binding to a missing macro is
  // refused. Its name is written like a built-in function's, so a label that was translated by
  // mistake would differ from the stored text.
  f.ctx().macro().setMacroList(
      testing::macrosOf(Json::array({{{"name", "leftButton"}, {"type", 2}, {"actions", Json::array()}}})));
  ASSERT_TRUE(f.keys().dropOnCallout(1, R"({"type":112,"keyName":"leftButton","code1":0,"code2":0,"code3":2})"));
  f.settle();
  callouts = f.keys().snapshot()["callouts"];
  EXPECT_EQ(callouts[1]["label"], "leftButton");
  EXPECT_EQ(callouts[1]["translateLabel"], false);  // a macro's name is never translated
  EXPECT_EQ(f.sink.titles().back(), "Have set\xEF\xBC\x9AleftButton");
}

TEST(BindingRules, FactoryFunctionsOfEachPositionAndTheH8Form) {
  auto key = [](int type, int c1, int c2) { return device::MouseKey::make(0, type, c1, c2, 0); };
  const auto model = device::loadModelDefaults("KT508WX");
  ASSERT_TRUE(model);
  const auto& factory = model->keys;
  // Each case is checked twice: plain is the answer expected for the ordinary form, h8 the one for
  // the H8 form.
  struct Case {
    int position;
    device::MouseKey key;
    bool plain, h8;
  };
  // Positions 0 to 4 take their defaults from the model in both forms; 5 to 9 have one only in the
  // H8 form. Code2 counts for some: at position 5, {240, 1, 1} is the default and {240, 1, 2} is
  // not, while at position 9 both 0 and 5 pass. Positions 10 and -1 have no default.
  for (const auto& c :
       {Case{0, key(32, 1, 0), true, true}, Case{0, key(32, 1, 77), true, true},  // code2 not compared
        Case{1, key(32, 2, 0), true, true}, Case{1, key(32, 1, 0), false, false}, Case{2, key(32, 4, 0), true, true},
        Case{3, key(32, 8, 0), true, true}, Case{4, key(32, 16, 0), true, true}, Case{4, key(33, 16, 0), false, false},
        Case{5, key(240, 1, 1), false, true}, Case{5, key(240, 1, 2), false, false},
        Case{6, key(33, 56, 1), false, true}, Case{7, key(33, 56, 255), false, true},
        Case{8, key(240, 1, 2), false, true}, Case{9, key(33, 97, 0), false, true},
        Case{9, key(33, 97, 5), false, true}, Case{10, key(32, 1, 0), false, false},
        Case{-1, key(32, 1, 0), false, false}}) {
    EXPECT_EQ(isDefaultBinding(c.position, c.key, false, factory), c.plain) << c.position;
    EXPECT_EQ(isDefaultBinding(c.position, c.key, true, factory), c.h8) << c.position;
  }
  // A model with other factory functions: its own are the defaults, and it has no fifth button.
  const std::vector<device::MouseKey> other = {key(32, 1, 0), key(33, 85, 0), key(32, 4, 0), key(32, 8, 0)};
  EXPECT_TRUE(isDefaultBinding(1, key(33, 85, 0), false, other));
  EXPECT_FALSE(isDefaultBinding(1, key(32, 2, 0), false, other));
  // This list has four entries, so position 4 lies past its end and gets false, even for the
  // function that is the default there on the other model.
  EXPECT_FALSE(isDefaultBinding(4, key(32, 16, 0), false, other));
  EXPECT_TRUE(isVariantH8("KT-H8 Pro"));
  EXPECT_FALSE(isVariantH8("KT508WX"));
  // The match is case-sensitive: "H8" inside a longer name counts, a lower-case "h8" does not.
  EXPECT_FALSE(isVariantH8("h8"));
}

}  // namespace
}  // namespace kt::views
