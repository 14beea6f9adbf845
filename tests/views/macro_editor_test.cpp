// The macro editor's rules: recording, hand editing of the event list, delays and modes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "device_page_fixture.h"

namespace kt::views {
namespace {

using testing::DevicePageFixture;

// Builds one key input for record(). The key text is there for inputs whose code is empty: the
// measured gaps test passes "" with "Shift", and the editor stores ShiftRight.
RecordedInput keyInput(const char* code, bool down, double time, bool repeat = false, const char* key = "") {
  RecordedInput in;
  in.code = code;
  in.key = key;
  in.down = down;
  in.time = time;
  in.repeat = repeat;
  return in;
}

// Sets the mouse flag and a button number and leaves the code empty. The editor turns the number
// into the event's webCode, so button 2 is listed as "2".
RecordedInput mouseInput(int button, bool down, double time) {
  RecordedInput in;
  in.mouse = true;
  in.button = button;
  in.down = down;
  in.time = time;
  return in;
}

// The events without their ids, as [type, webCode or delay, action].
Json shapeOf(const Json& events) {
  // The ids are left out because each run makes new ones. A delay keeps its action, which tells a
  // recorded delay ("") from one inserted by hand ("time").
  Json out = Json::array();
  for (const auto& e : events) {
    if (e["type"] == 2) out.push_back({2, e["delay"], e["action"]});
    else out.push_back({e["type"], e["webCode"], e["action"]});
  }
  return out;
}

struct EditorFixture : DevicePageFixture {
  // Opens an empty macro of type 0, since a closed editor refuses edits and recording. The tests
  // therefore start from an empty list and count indices from 0.
  EditorFixture() {
    connect();
    editor().open(Json{{"name", "m"}, {"type", 0}, {"actions", Json::array()}}.get<device::Macro>());
  }
  // Each call takes a fresh snapshot, so an index is good only until the next insert, move or
  // removal, while an id stays with its event.
  Json events() { return editor().snapshot()["events"]; }
  std::string idAt(std::size_t i) { return events().at(i)["id"].get<std::string>(); }
};

TEST(MacroRecording, AKeyPressedAndReleasedGivesThreeEventsWithTheStandardDelay) {
  EditorFixture f;
  std::vector<bool> reported;
  f.editor().setOnRecord([&](bool on) { reported.push_back(on); });
  f.editor().startRecording(1000);
  EXPECT_TRUE(f.editor().record(keyInput("KeyA", true, 1010)));
  // Holding the key: the repeats are ignored.
  EXPECT_FALSE(f.editor().record(keyInput("KeyA", true, 1040, true)));
  EXPECT_FALSE(f.editor().record(keyInput("KeyA", true, 1070, true)));
  EXPECT_TRUE(f.editor().record(keyInput("KeyA", false, 1300)));
  f.editor().stopRecording();
  EXPECT_FALSE(f.editor().record(keyInput("KeyB", true, 1400)));  // not recording any more
  EXPECT_EQ(reported, (std::vector<bool>{true, false}));
  // The key was held from 1010 to 1300, yet the delay is 50 and not 290: with the standard delay
  // on, the measured gap is not used.
  EXPECT_EQ(shapeOf(f.events()), Json::parse(R"([[1,"KeyA","keydown"],[2,50,""],[1,"KeyA","keyup"]])"));
  EXPECT_EQ(f.events()[0]["label"], "A");
  // Every event has its own id.
  EXPECT_NE(f.idAt(0), f.idAt(1));
  EXPECT_NE(f.idAt(1), f.idAt(2));
  EXPECT_EQ(f.idAt(0).size(), 36u);
  // The ids have the form of a version 4 UUID: 36 characters with the hyphens, and the version
  // digit after "xxxxxxxx-xxxx-", which is index 14.
  EXPECT_EQ(f.idAt(0)[14], '4');
}

TEST(MacroRecording, MeasuredGapsAreWholeMillisecondsSinceTheLastEvent) {
  EditorFixture f;
  // With the standard delay on, every gap below would be stored as 50.
  f.editor().setStandardDelayOn(false);
  f.editor().startRecording(500.0);
  // The first event of an empty list gets no delay before it, though it comes 100.2 ms after the
  // start.
  f.editor().record(keyInput("KeyA", true, 600.2));
  f.editor().record(keyInput("KeyA", false, 723.9));         // 123.7 ms later
  f.editor().record(mouseInput(2, true, 723.95));            // within the same millisecond
  f.editor().record(mouseInput(2, false, 723.95 + 100000));  // longer than the mouse can hold
  // The gap is counted from the real time of the last event, not from its clamped delay: 100900 -
  // 100723.95 = 176.05, stored as 176.
  f.editor().record(keyInput("", true, 100900, false, "Shift"));
  f.editor().stopRecording();
  EXPECT_EQ(shapeOf(f.events()), Json::parse(R"([[1,"KeyA","keydown"],[2,123,""],[1,"KeyA","keyup"],
    [2,1,""],[3,"2","mousedown"],[2,65535,""],[3,"2","mouseup"],[2,176,""],[1,"ShiftRight","keydown"]])"));
  EXPECT_EQ(f.events()[4]["webCode"], "2");  // recorded buttons are stored as text
}

TEST(MacroRecording, ResumingSeparatesTheNewEventsByADelayFromTheResumeClick) {
  EditorFixture f;
  f.editor().startRecording(0);
  f.editor().record(keyInput("KeyA", true, 10));
  f.editor().record(keyInput("KeyA", false, 20));
  f.editor().stopRecording();
  // Has to come before recording starts again, because this setting throws while recording.
  f.editor().setStandardDelayOn(false);
  f.editor().startRecording(5000);
  f.editor().record(keyInput("KeyB", true, 5042));
  f.editor().stopRecording();
  auto shape = shapeOf(f.events());
  ASSERT_EQ(shape.size(), 5u);
  // Counted from the resume at 5000 to the key at 5042. Counted from A's release at 20 it would be
  // 5022, with the time spent stopped included.
  EXPECT_EQ(shape[3], Json::parse(R"([2,42,""])"));
  EXPECT_EQ(shape[4], Json::parse(R"([1,"KeyB","keydown"])"));
}

TEST(MacroRecording, ControlsThatTheRecordingDisablesRefuseAndLeavingTheTabStopsIt) {
  EditorFixture f;
  // The recording has to begin on a known tab, so that the later change to another one is what
  // ends it.
  f.ctx().setCurrentTab("mousekey");
  f.settle();
  f.editor().startRecording(0);
  // A control used in the wrong state throws logic_error. A bad argument throws invalid_argument,
  // as the hand editing tests show.
  EXPECT_THROW(f.editor().setType(2), std::logic_error);
  EXPECT_THROW(f.editor().setStandardDelayOn(false), std::logic_error);
  EXPECT_THROW(f.editor().setStandardDelay("10"), std::logic_error);
  // The event boxes stay usable.
  f.editor().record(keyInput("KeyA", true, 1));
  f.editor().toggleDirection(f.idAt(0));
  EXPECT_EQ(f.events()[0]["action"], "keyup");

  f.ctx().setCurrentTab("mousedpi");
  f.settle();
  EXPECT_FALSE(f.editor().recording());
  f.editor().setType(2);
  EXPECT_EQ(f.editor().snapshot()["type"], 2);

  // Closing the editor ends a recording too.
  f.editor().startRecording(0);
  f.editor().close();
  EXPECT_FALSE(f.editor().recording());
}

// A page as the server makes it: nobody forwards the context's changes to the models by hand.
TEST(MacroRecording, ThePageItselfHandsTheModelsTheContextsChanges) {
  DevicePageFixture f;
  // A second page over the fixture's own link, store and sink. The models under test belong to
  // this page, so the fixture's helpers for its own page, such as f.editor(), must not be used
  // here.
  DevicePage page(f.io, f.link, f.kv, f.translator, f.sink);
  auto& editor = page.view<MacroEditorViewModel>();
  auto& library = page.view<MacroLibraryViewModel>();
  std::set<std::string> libraryAnnounced;
  library.setOnChanged(
      [&](const std::set<std::string>& names) { libraryAnnounced.insert(names.begin(), names.end()); });
  page.ctx().setCurrentTab("mousekey");
  editor.open(Json{{"name", "m"}, {"type", 0}, {"actions", Json::array()}}.get<device::Macro>());
  editor.startRecording(0);
  f.settle();
  // Being on the mousekey tab does not end the recording, so the stop further down comes from
  // leaving that tab.
  ASSERT_TRUE(editor.recording());

  page.ctx().setCurrentTab("mouseconfig");
  f.settle();
  EXPECT_FALSE(editor.recording());

  page.ctx().macro().setMacroList(
      testing::macrosOf(Json::array({{{"name", "x"}, {"type", 2}, {"actions", Json::array()}}})));
  f.settle();
  EXPECT_TRUE(libraryAnnounced.count("macros"));
  EXPECT_EQ(library.snapshot()["macros"].size(), 1u);
}

TEST(MacroEditing, CommittedDelaysAreWholeNumbersWithinWhatTheMouseHolds) {
  struct Case {
    const char* text;
    int delay;
  };
  EditorFixture f;
  f.editor().startRecording(0);
  f.editor().record(keyInput("KeyA", true, 1));
  f.editor().record(keyInput("KeyA", false, 2));
  f.editor().stopRecording();
  // Index 1 is the delay between press and release. Its id is taken once, because committing a new
  // value keeps the id.
  const auto id = f.idAt(1);
  // The leading whole number counts and the rest is dropped: "12abc" gives 12 and "1.9" gives 1.
  // Text without a number, and 0, fall back to 50. Negative numbers rise to 1, and numbers too
  // large, even for an integer type, drop to 65535.
  for (auto c : {Case{"", 50}, Case{"0", 50}, Case{"12abc", 12}, Case{"abc", 50}, Case{"  30", 30}, Case{"-5", 1},
                 Case{"70000", 65535}, Case{"65535", 65535}, Case{"99999999999999999999999", 65535}, Case{"1.9", 1}}) {
    f.editor().setDelay(id, c.text);
    EXPECT_EQ(f.events()[1]["delay"], c.delay) << '"' << c.text << '"';
  }
  // The standard delay is clamped the same way; an empty field gives the smallest delay.
  for (auto c : {Case{"", 1}, Case{"0", 1}, Case{"80", 80}, Case{"70000", 65535}}) {
    f.editor().setStandardDelay(c.text);
    EXPECT_EQ(f.editor().snapshot()["standardDelay"], c.delay) << '"' << c.text << '"';
  }
}

TEST(MacroEditing, InsertingDeletingAndChoosingByHand) {
  EditorFixture f;
  f.editor().startRecording(0);
  f.editor().record(keyInput("KeyA", true, 1));
  f.editor().stopRecording();
  const auto a = f.idAt(0);
  // insert() returns the new event's id, which lets the next insert be placed relative to it and
  // the later edits find it.
  const auto mouseId = f.editor().insert(a, "before", "mouse");
  const auto keyId = f.editor().insert(a, "after", "key");
  const auto delayId = f.editor().insert(keyId, "after", "delay");
  // Inserted events start unfinished: key and button with an empty webCode, the delay with 0. The
  // delay becomes 50 once an empty field is committed.
  EXPECT_EQ(shapeOf(f.events()),
            Json::parse(R"([[3,"","mousedown"],[1,"KeyA","keydown"],[1,"","keydown"],[2,0,"time"]])"));
  EXPECT_EQ(f.idAt(0), mouseId);
  EXPECT_EQ(f.idAt(3), delayId);

  f.editor().setMouseButton(mouseId, 2);
  EXPECT_EQ(f.events()[0]["webCode"], "2");                         // shown as text,
  EXPECT_EQ(Json(f.editor().macro())["actions"][0]["webCode"], 2);  // kept as a number: chosen by hand
  f.editor().setKey(keyId, "Numpad5");
  EXPECT_EQ(f.events()[2]["label"], "Num 5");
  f.editor().setDelay(delayId, "");
  EXPECT_EQ(f.events()[3]["delay"], 50);
  f.editor().toggleDirection(mouseId);
  EXPECT_EQ(f.events()[0]["action"], "mouseup");

  // Wrong kinds and unknown events are refused and change nothing.
  const auto before = f.events();
  EXPECT_THROW(f.editor().setKey(mouseId, "KeyB"), std::invalid_argument);
  EXPECT_THROW(f.editor().setMouseButton(keyId, 1), std::invalid_argument);
  // Buttons run from 0 to 4; the burst test records each of them.
  EXPECT_THROW(f.editor().setMouseButton(mouseId, 5), std::invalid_argument);
  EXPECT_THROW(f.editor().setDelay(keyId, "5"), std::invalid_argument);
  EXPECT_THROW(f.editor().toggleDirection(delayId), std::invalid_argument);
  EXPECT_THROW(f.editor().insert("nope", "after", "key"), std::invalid_argument);
  EXPECT_THROW(f.editor().insert(a, "above", "key"), std::invalid_argument);
  EXPECT_THROW(f.editor().insert(a, "after", "wheel"), std::invalid_argument);
  EXPECT_THROW(f.editor().setType(4 + 1), std::invalid_argument);
  // Compares the ids as well, so a refused call may not even replace an event with an equal one.
  EXPECT_EQ(f.events(), before);

  // Deleting leaves the neighbours as they are.
  f.editor().remove(keyId);
  EXPECT_EQ(shapeOf(f.events()), Json::parse(R"([[3,"2","mouseup"],[1,"KeyA","keydown"],[2,50,"time"]])"));
  // The loop runs over a snapshot taken once, so removing events from the editor does not disturb
  // it.
  for (const auto& e : f.events()) f.editor().remove(e["id"].get<std::string>());
  EXPECT_TRUE(f.events().empty());
}

// The event is taken out first and then put at the index its target had. A onto C: taking A out
// leaves BC, and index 2 gives BCA. A onto B gives BAC, where inserting in front of the target
// would change nothing.
TEST(MacroEditing, ADraggedEventTakesTheIndexOfItsTarget) {
  struct Case {
    std::size_t from, to;
    const char* order;
  };
  for (auto c : {Case{0, 2, "BCA"}, Case{2, 0, "CAB"}, Case{0, 1, "BAC"}, Case{1, 1, "ABC"}, Case{2, 1, "ACB"}}) {
    EditorFixture f;
    f.editor().startRecording(0);
    for (const char* code : {"KeyA", "KeyB", "KeyC"}) f.editor().record(keyInput(code, true, 0));
    f.editor().stopRecording();
    // Only the three keys: take the delays out first.
    f.editor().remove(f.idAt(3));
    f.editor().remove(f.idAt(1));
    f.editor().move(f.idAt(c.from), f.idAt(c.to));
    std::string order;
    for (const auto& e : f.events()) order += e["label"].get<std::string>();
    EXPECT_EQ(order, c.order) << c.from << " onto " << c.to;
  }
}

TEST(MacroEditing, ModesOfferedFollowTheFirmware) {
  EditorFixture f;  // the simulated mouse runs firmware 2.0.1
  EXPECT_EQ(f.editor().snapshot()["modes"], Json::parse("[2,4,3,0]"));
  f.editor().setType(4);
  f.ctx().setHasMacroType4(false);
  f.settle();
  EXPECT_EQ(f.editor().snapshot()["modes"], Json::parse("[2,3,0]"));
  // The check goes by the modes offered now. Type 4 was accepted above while it was still in the
  // list.
  EXPECT_THROW(f.editor().setType(4), std::invalid_argument);
  f.editor().setType(3);
  EXPECT_EQ(f.editor().macro().type, 3);
}

// A burst is recorded in one change of the list, and the list stops where the macro memory
// would: 1007 key and button events, each with its delay.
TEST(MacroRecording, ABurstChangesTheListOnceAndStopsWhenTheListIsFull) {
  EditorFixture f;
  int macroChanges = 0;
  f.editor().setOnMacroChange([&] { ++macroChanges; });
  f.editor().startRecording(0);
  std::vector<RecordedInput> burst;
  for (int i = 0; i < 400; ++i) burst.push_back(keyInput("KeyA", i % 2 == 0, i));
  burst.push_back(keyInput("KeyA", true, 400, /*repeat=*/true));
  // The result counts the inputs recorded: the 400 presses and releases, without the repeat at the
  // end.
  EXPECT_EQ(f.editor().record(burst), 400u);
  EXPECT_EQ(macroChanges, 1);
  // 400 key events with 399 delays between them.
  EXPECT_EQ(f.events().size(), 799u);
  EXPECT_TRUE(f.editor().recording());

  // An unreadable input anywhere in a burst records none of it.
  burst.assign(3, keyInput("KeyB", true, 500));
  // The bad time is in the last of three inputs, so the test fails if the first two are stored
  // before the whole burst has been checked.
  burst[2].time = std::numeric_limits<double>::infinity();
  EXPECT_THROW(f.editor().record(burst), std::invalid_argument);
  EXPECT_EQ(f.events().size(), 799u);

  burst.clear();
  for (int i = 0; i < 4096; ++i) burst.push_back(mouseInput(i % 5, i % 2 == 0, 1000 + i));
  // Of the 4096 inputs only those that still fit are taken, and the result tells how many: 607.
  EXPECT_EQ(f.editor().record(burst), 1007u - 400u);
  EXPECT_EQ(macroChanges, 2);
  EXPECT_EQ(kMaxEditorEntries, 2013u);
  // 1007 events and the 1006 delays between them, as the first event has none.
  EXPECT_EQ(f.events().size(), 2013u);
  // Reaching the limit ends the recording by itself; nothing here calls stopRecording().
  EXPECT_FALSE(f.editor().recording());
  EXPECT_THROW(f.editor().insert(f.idAt(0), "after", "delay"), std::invalid_argument);
  // What was recorded fits the mouse's memory.
  auto needed = macroMemoryNeeded(Json::array({f.editor().macro()}));
  ASSERT_TRUE(needed);
  // An event takes 4 bytes with its delay inside them. After 68 bytes for a library of one macro,
  // 1007 events end at 4096.
  EXPECT_LE(*needed, device::kMacroMemorySize);
}

// While recording, a change announces the appended events only, from the index they start
// at; a page that puts them there has the snapshot's list. A turn that also changed the list
// otherwise announces the whole list.
TEST(MacroRecording, AppendedEventsAreAnnouncedFromWhereTheyStart) {
  EditorFixture f;
  std::vector<Json> announced;
  // The JSON is built inside the callback, so it holds what the editor announces at that moment.
  f.editor().setOnChanged([&](const std::set<std::string>& names) { announced.push_back(f.editor().toJson(names)); });
  f.editor().startRecording(0);
  f.settle();
  Json page = f.events();
  auto apply = [&](const Json& change) {
    if (change.contains("events")) page = change["events"];
    if (!change.contains("eventsAdded")) return;
    const auto from = change["eventsAdded"]["from"].get<std::size_t>();
    // A start beyond the page's end would leave a hole in the list. The assertion leaves only this
    // lambda, not the test.
    ASSERT_LE(from, page.size());
    // Cutting from the start index first means that events the page already has there are
    // replaced, not doubled.
    page.erase(page.begin() + static_cast<std::ptrdiff_t>(from), page.end());
    for (const auto& e : change["eventsAdded"]["events"]) page.push_back(e);
  };

  struct Step {
    const char* what;
    std::function<void()> act;
    std::size_t from;   // where the announced events start (none: the whole list is sent)
    std::size_t added;  // how many are announced
  };
  const std::size_t whole = SIZE_MAX;
  // The steps share one editor, so each start index is the list's length after the step before.
  // The release adds a delay and a key at 1; the two bursts then add two delays and two keys at 3.
  std::vector<Step> steps = {
      {"the first key", [&] { f.editor().record(keyInput("KeyA", true, 1)); }, 0, 1},
      {"its release", [&] { f.editor().record(keyInput("KeyA", false, 2)); }, 1, 2},
      {"two bursts in one turn",
       [&] {
         f.editor().record(keyInput("KeyB", true, 3));
         f.editor().record(keyInput("KeyB", false, 4));
       },
       3, 4},
      {"a burst and a hand edit in one turn",
       [&] {
         f.editor().record(keyInput("KeyC", true, 5));
         f.editor().setDelay(f.idAt(1), "70");
       },
       whole, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    announced.clear();
    step.act();
    f.settle();
    // Everything done before settle() counts as one turn and gives one announcement, even with two
    // calls to record().
    ASSERT_EQ(announced.size(), 1u);
    const auto& change = announced[0];
    if (step.from == whole) {
      EXPECT_FALSE(change.contains("eventsAdded"));
      EXPECT_TRUE(change.contains("events"));
    } else {
      EXPECT_FALSE(change.contains("events"));
      EXPECT_EQ(change["eventsAdded"]["from"], step.from);
      EXPECT_EQ(change["eventsAdded"]["events"].size(), step.added);
    }
    apply(change);
    EXPECT_EQ(page, f.events());
  }
  // The label the page draws comes with the appended key events too.
  EXPECT_EQ(f.events().at(0)["label"], "A");
  // The appended part exists only in change announcements; a full snapshot carries the whole list
  // under "events".
  EXPECT_FALSE(f.editor().snapshot().contains("eventsAdded"));
}

TEST(MacroEditing, AClosedEditorRefusesEverything) {
  // Uses the plain fixture, since EditorFixture would open the editor.
  DevicePageFixture f;
  EXPECT_FALSE(f.editor().snapshot()["open"]);
  EXPECT_THROW(f.editor().setType(2), std::logic_error);
  EXPECT_THROW(f.editor().startRecording(0), std::logic_error);
  EXPECT_THROW(f.editor().insert("x", "after", "key"), std::logic_error);
  // record() is the exception: it reports false instead of throwing, just as it does after
  // stopRecording().
  EXPECT_FALSE(f.editor().record(keyInput("KeyA", true, 0)));
}

}  // namespace
}  // namespace kt::views
