// The macro library's rules against the simulated mouse: dialogs, saving with the upload and
// the play modes of the bindings, deleting with the bindings kept in step, the memory limit.
#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/macro_image.h"
#include "device_page_fixture.h"

namespace kt::views {
namespace {

using testing::bindingOf;
using testing::DevicePageFixture;
using testing::slotOf;

// These are the values commandBytes gives for the frames sent, so a test can compare a whole
// exchange as a list of numbers.
constexpr int kWriteBindings = device::MouseCommand::WriteBindings;
constexpr int kWritePiece = 13;
constexpr int kCommit = 16;
constexpr int kReadPiece = -12;  // report id 6, as commandBytes lists it

// Each action gets a fresh id because the editor addresses events by id. No delay is added, so a
// list built from these holds key events alone.
Json keyAction(const char* code, const char* action) {
  return {{"id", newActionId()}, {"type", 1}, {"webCode", code}, {"action", action}};
}

// The play mode is stored under "type", the same name that an action uses for its kind.
Json macroOf(const std::string& name, int mode, Json actions = Json::array()) {
  return {{"name", name}, {"type", mode}, {"actions", std::move(actions)}};
}

RecordedInput keyInput(const char* code, bool down, double time) {
  RecordedInput in;
  in.code = code;
  in.down = down;
  in.time = time;
  return in;
}

std::string firstId(DevicePageFixture& f) { return f.editor().macro().actions.at(0).id.value(); }

struct LibraryFixture : DevicePageFixture {
  // A test can pass a factory to put a different simulated mouse behind the connection; without
  // one the fixture's usual mouse is used.
  explicit LibraryFixture(const MouseFactory& make = {}) : DevicePageFixture(make) { connect(); }

  Json dialog() { return library().snapshot()["dialog"]; }
  Json macros() { return kt::recordJson(ctx().macro().macroList()); }
  void bind(int position, int type, int code1, int code3, const std::string& name) {
    auto keys = withBinding(bindings(), position, name, type, code1, 0, code3);
    // Held by the context and the profile, as after earlier assignments; nothing is sent.
    ctx().setMouseKeys(keys);
    ctx().profile().updateMouseKeys(ctx().activeProfilePosition(), Json(keys));
  }
  // A create dialog up to the editor, with key A pressed and released recorded.
  void createRecorded(const std::string& name, int mode) {
    library().openCreate();
    library().nameMacro(name);
    library().chooseMode(mode);
    editor().startRecording(0);
    editor().record(keyInput("KeyA", true, 5));
    editor().record(keyInput("KeyA", false, 90));
    editor().stopRecording();
  }
  std::size_t count(int command) {
    auto all = commandBytes();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), command));
  }
};

TEST(MacroLibrary, CreatingSavesUploadsAndTheMacroCanBeAssigned) {
  LibraryFixture f;
  f.library().openCreate();
  EXPECT_EQ(f.dialog()["step"], "naming");
  f.library().nameMacro("");  // Enter on an empty field: nothing happens
  EXPECT_EQ(f.dialog()["step"], "naming");
  f.library().nameMacro("Fire");
  EXPECT_EQ(f.dialog()["step"], "mode");
  f.library().chooseMode(2);
  EXPECT_EQ(f.dialog()["step"], "editing");
  EXPECT_TRUE(f.editor().isOpen());
  f.editor().startRecording(0);
  f.editor().record(keyInput("KeyA", true, 5));
  f.editor().record(keyInput("KeyA", false, 90));
  f.editor().stopRecording();
  EXPECT_TRUE(f.mouse->wireLog().empty());  // the editor neither saves nor sends

  ASSERT_TRUE(f.library().save());
  EXPECT_EQ(f.sink.titles(), (std::vector<std::string>{"Save successful"}));
  EXPECT_EQ(f.sink.notices[0].durationMs, 2000);
  ASSERT_EQ(f.macros().size(), 1u);
  EXPECT_EQ(f.macros()[0]["name"], "Fire");
  EXPECT_EQ(f.macros()[0]["type"], 2);
  EXPECT_EQ(f.macros()[0]["actions"].size(), 3u);
  EXPECT_EQ(Json::parse(f.kv.get("macro_KT508WX").value()), f.macros());
  EXPECT_TRUE(f.library().uploading());
  f.finishUploads();

  // 76 bytes in two pieces and the commit, the bindings with the modes, then the written range
  // read back (76 bytes: two reads), not the whole memory.
  EXPECT_EQ(f.commandBytes(),
            (std::vector<int>{kWritePiece, kWritePiece, kCommit, kWriteBindings, kReadPiece, kReadPiece}));
  const auto& memory = f.mouse->firmware().state.macroMemory;
  EXPECT_EQ(std::vector<int>(memory.begin(), memory.begin() + 2), (std::vector<int>{68, 0}));
  EXPECT_EQ(std::vector<int>(memory.begin() + 64, memory.begin() + 76),
            (std::vector<int>{0, 0, 128, 0, 50, 0, 66, 4, 2, 0, 130, 4}));
  EXPECT_EQ(f.sink.notices.size(), 1u);  // the check found nothing wrong
  EXPECT_TRUE(f.dialog()["saved"]);

  f.library().exit();  // saved: closes at once
  EXPECT_TRUE(f.dialog().is_null());
  EXPECT_FALSE(f.editor().isOpen());

  f.mouse->clearWireLog();
  f.sink.notices.clear();
  f.keys().setSelKeyIndex(1);
  EXPECT_TRUE(f.run(f.library().assign(0)));
  EXPECT_EQ(bindingOf(f.bindings()[1]), (std::vector<int>{112, 0, 0, 2}));
  EXPECT_EQ(f.bindings()[1].keyName, "Fire");
  EXPECT_EQ(f.keys().snapshot()["callouts"][1]["label"], "Fire");
  auto frames = f.framesWithCommand(kWriteBindings);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(slotOf(frames[0], 1), (std::vector<int>{112, 0, 0, 2}));
  EXPECT_TRUE(f.sink.notices.empty());  // a click on a macro row shows no notice
}

TEST(MacroLibrary, ClickingAMacroWhileTheLeftButtonIsSelectedChangesNothing) {
  LibraryFixture f;
  f.ctx().macro().setMacroList(testing::macrosOf(Json::array({macroOf("a", 0)})));
  f.keys().setSelKeyIndex(0);
  EXPECT_FALSE(f.run(f.library().assign(0)));
  f.settle();
  EXPECT_EQ(f.sink.titles(), (std::vector<std::string>{"Left button modification not allowed"}));
  EXPECT_TRUE(f.mouse->wireLog().empty());
  EXPECT_EQ(bindingOf(f.bindings()[0]), (std::vector<int>{32, 1, 0, 0}));
  EXPECT_THROW(f.run(f.library().assign(1)), std::invalid_argument);
}

TEST(MacroLibrary, SavingTwiceInOneCreateDialogAddsOneMacroAndUploadsBoth) {
  LibraryFixture f;
  f.createRecorded("twice", 0);
  f.library().save();
  f.finishUploads();
  // Saving leaves the dialog and its editor open, so the recording continues in the same macro.
  f.editor().startRecording(100);
  f.editor().record(keyInput("KeyB", true, 110));
  f.editor().stopRecording();
  f.mouse->clearWireLog();
  f.library().save();
  f.finishUploads();
  ASSERT_EQ(f.macros().size(), 1u);
  // Three events from the first recording, then a delay and the press of B. The second save
  // replaces the stored macro instead of adding another.
  EXPECT_EQ(f.macros()[0]["actions"].size(), 5u);
  // Three key events need 68 + 12 = 80 bytes, which still takes two pieces. The log was cleared
  // after the first upload, so these belong to the second.
  EXPECT_EQ(f.count(kWritePiece), 2u);
  EXPECT_EQ(f.count(kCommit), 1u);
}

TEST(MacroLibrary, ASaveDuringAnUploadUploadsTheNewestLibraryAfterIt) {
  LibraryFixture f;
  f.createRecorded("one", 0);
  const auto before = f.mouse->wireLog().size();
  f.library().save();
  ASSERT_TRUE(f.runUntil([&] { return f.mouse->wireLog().size() > before; }));  // the first upload is under way
  ASSERT_TRUE(f.library().uploading());
  f.editor().setType(2);
  f.library().save();
  f.finishUploads();

  // Two whole uploads one after the other, never pieces of both interleaved.
  std::vector<int> one = {kWritePiece, kWritePiece, kCommit, kWriteBindings, kReadPiece, kReadPiece};
  std::vector<int> twice = one;
  twice.insert(twice.end(), one.begin(), one.end());
  EXPECT_EQ(f.commandBytes(), twice);
  EXPECT_EQ(f.macros()[0]["type"], 2);
  EXPECT_EQ(f.sink.titles(), (std::vector<std::string>{"Save successful", "Save successful"}));
}

TEST(MacroLibrary, ChangingTheModeOfABoundMacroRewritesItsBindings) {
  LibraryFixture f;
  f.ctx().macro().setMacroList(
      testing::macrosOf(Json::array({macroOf("a", 0), macroOf("b", 0, Json::array({keyAction("KeyB", "keydown")}))})));
  f.bind(1, 112, 1, 0, "b");
  f.bind(2, 112, 5, 0, "stale");  // a position the library does not have stays as it is
  f.library().openEdit(1);
  EXPECT_EQ(f.dialog()["kind"], "edit");
  EXPECT_EQ(f.dialog()["step"], "editing");
  f.editor().setType(3);
  EXPECT_EQ(f.macros()[1]["type"], 0);  // only the working copy changed
  f.library().save();
  f.finishUploads();
  EXPECT_EQ(f.macros()[1]["type"], 3);
  EXPECT_EQ(bindingOf(f.bindings()[1]), (std::vector<int>{112, 1, 0, 3}));
  EXPECT_EQ(bindingOf(f.bindings()[2]), (std::vector<int>{112, 5, 0, 0}));
  EXPECT_EQ(Json(f.ctx().profile().profiles()[0])["mouseKeys"][1]["code3"], 3);
  auto frames = f.framesWithCommand(kWriteBindings);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(slotOf(frames[0], 1), (std::vector<int>{112, 1, 0, 3}));
  // The bindings go out right after the commit, ahead of the check's reads.
  auto sent = f.commandBytes();
  auto commit = std::find(sent.begin(), sent.end(), kCommit);
  ASSERT_NE(commit, sent.end());
  EXPECT_EQ(*(commit + 1), kWriteBindings);
  EXPECT_EQ(sent.back(), kReadPiece);
}

TEST(MacroLibrary, DeletingKeepsTheBindingsNamingTheSameMacros) {
  LibraryFixture f;
  f.ctx().macro().setMacroList(testing::macrosOf(Json::array(
      {macroOf("first", 0, Json::array({keyAction("KeyA", "keydown")})), macroOf("second", 2), macroOf("third", 3)})));
  f.bind(1, 112, 0, 0, "first");
  f.bind(2, 112, 2, 3, "third");
  f.settle();
  f.mouse->clearWireLog();

  f.run(f.library().deleteMacro(0));
  f.finishUploads();
  ASSERT_EQ(f.macros().size(), 2u);
  EXPECT_EQ(f.macros()[0]["name"], "second");
  EXPECT_EQ(bindingOf(f.bindings()[1]), (std::vector<int>{32, 2, 0, 0}));
  EXPECT_EQ(f.bindings()[1].keyName, "Right button");
  EXPECT_EQ(bindingOf(f.bindings()[2]), (std::vector<int>{112, 1, 0, 3}));
  EXPECT_EQ(f.bindings()[2].keyName, "third");
  EXPECT_EQ(Json(f.ctx().profile().profiles()[0])["mouseKeys"][2]["code1"], 1);

  // The bindings first, then the shortened library (68 bytes: two pieces), nothing more.
  auto commands = f.commandBytes();
  ASSERT_GE(commands.size(), 4u);
  EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 4),
            (std::vector<int>{kWriteBindings, kWritePiece, kWritePiece, kCommit}));
  EXPECT_EQ(f.count(kWriteBindings), 1u);
  EXPECT_EQ(slotOf(f.framesWithCommand(kWriteBindings)[0], 1), (std::vector<int>{32, 2, 0, 0}));
  EXPECT_EQ(slotOf(f.framesWithCommand(kWriteBindings)[0], 2), (std::vector<int>{112, 1, 0, 3}));
  const auto& memory = f.mouse->firmware().state.macroMemory;
  EXPECT_EQ(std::vector<int>(memory.begin(), memory.begin() + 6), (std::vector<int>{64, 0, 64, 0, 0, 0}));
}

TEST(MacroLibrary, ThirtyTwoMacrosDisableCreating) {
  LibraryFixture f;
  Json list = Json::array();
  for (int i = 0; i < 32; ++i) list.push_back(macroOf("m" + std::to_string(i), 0));
  f.ctx().macro().setMacroList(testing::macrosOf(list));
  f.settle();
  EXPECT_EQ(f.library().snapshot()["canCreate"], false);
  EXPECT_THROW(f.library().openCreate(), std::logic_error);
  f.run(f.library().deleteMacro(31));
  f.finishUploads();
  EXPECT_EQ(f.library().snapshot()["canCreate"], true);
  EXPECT_NO_THROW(f.library().openCreate());
}

TEST(MacroLibrary, ALibraryThatWouldNotFitIsRefusedBeforeAnythingIsSent) {
  LibraryFixture f;
  Json big = Json::array();
  for (int i = 0; i < 1000; ++i) big.push_back(keyAction("KeyA", i % 2 ? "keyup" : "keydown"));
  f.ctx().macro().setMacroList(testing::macrosOf(Json::array({macroOf("big", 0, big)})));
  f.settle();
  EXPECT_EQ(f.library().snapshot()["memory"], Json::parse(R"({"used":4068,"total":4096})"));

  f.library().openCreate();
  f.library().nameMacro("eight");
  f.library().chooseMode(0);
  f.editor().startRecording(0);
  for (int i = 0; i < 4; ++i) f.editor().record(keyInput("KeyB", i % 2 == 0, i));  // 4 keys and 3 delays
  f.editor().stopRecording();
  EXPECT_EQ(f.dialog()["memoryNeeded"], 4068 + 16);  // still fits
  f.editor().record(keyInput("KeyB", true, 9));      // not recording: ignored
  f.editor().insert(firstId(f), "before", "key");
  f.editor().setKey(firstId(f), "KeyC");
  f.editor().insert(firstId(f), "before", "key");
  f.editor().setKey(firstId(f), "KeyC");
  EXPECT_EQ(f.dialog()["memoryNeeded"], 4068 + 24);
  f.editor().insert(firstId(f), "before", "mouse");
  f.editor().insert(firstId(f), "before", "mouse");
  EXPECT_EQ(f.dialog()["memoryNeeded"], 4068 + 32);
  f.mouse->clearWireLog();

  EXPECT_FALSE(f.library().save());
  f.library().saveExit();
  f.settle();
  EXPECT_TRUE(f.mouse->wireLog().empty());
  ASSERT_EQ(f.macros().size(), 1u);
  ASSERT_EQ(f.sink.notices.size(), 2u);
  EXPECT_EQ(f.sink.notices[0].status, "error");
  EXPECT_EQ(f.sink.notices[0].title,
            "The macros would need 4100 bytes, but the mouse holds 4096. Remove events or macros, then save again.");
  // Nothing of the user's work is lost: the dialog stays open and unsaved.
  EXPECT_FALSE(f.dialog().is_null());
  EXPECT_EQ(f.dialog()["saved"], false);
  EXPECT_EQ(f.dialog()["exitQuestion"], false);
  f.library().exit();
  EXPECT_EQ(f.dialog()["exitQuestion"], true);
}

TEST(MacroLibrary, ExitQuestionPaths) {
  {  // Exit at the naming step with nothing typed: nothing to save, so it closes at once.
    LibraryFixture f;
    f.library().openCreate();
    f.library().exit();
    EXPECT_TRUE(f.dialog().is_null());
    EXPECT_TRUE(f.macros().empty());
    EXPECT_TRUE(f.sink.notices.empty());
  }
  {  // A name typed but not entered yet is something to save: exit asks; "Save and exit" of
     // a macro never named is a failure, nothing added.
    LibraryFixture f;
    f.library().openCreate();
    f.library().checkName("Half");
    f.library().exit();
    EXPECT_EQ(f.dialog()["exitQuestion"], true);
    f.library().saveExit();
    EXPECT_TRUE(f.dialog().is_null());
    EXPECT_TRUE(f.macros().empty());
    ASSERT_EQ(f.sink.notices.size(), 1u);
    EXPECT_EQ(f.sink.notices[0].title, "Save fail");
    EXPECT_EQ(f.sink.notices[0].status, "error");
  }
  {  // Named but no mode: asks for the mode instead of saving a macro that cannot play.
    LibraryFixture f;
    f.library().openCreate();
    f.library().nameMacro("x");
    f.library().exit();
    f.library().saveExit();
    EXPECT_EQ(f.dialog()["step"], "mode");
    EXPECT_EQ(f.dialog()["exitQuestion"], false);
    EXPECT_TRUE(f.macros().empty());
    EXPECT_EQ(f.sink.titles(), (std::vector<std::string>{"Please select the type of macro to create"}));
    f.library().chooseMode(0);
    f.library().exit();
    f.library().saveExit();
    EXPECT_TRUE(f.dialog().is_null());
    EXPECT_EQ(f.macros().size(), 1u);
    f.finishUploads();
  }
  {  // "Cancel" closes only the question; "Exit directly" drops the working copy.
    LibraryFixture f;
    f.ctx().macro().setMacroList(testing::macrosOf(Json::array({macroOf("a", 0)})));
    f.library().openEdit(0);
    f.editor().setType(2);
    f.library().exit();
    f.library().cancelExit();
    EXPECT_EQ(f.dialog()["exitQuestion"], false);
    f.library().exit();
    f.library().directExit();
    EXPECT_TRUE(f.dialog().is_null());
    EXPECT_EQ(f.macros()[0]["type"], 0);
    f.settle();
    EXPECT_TRUE(f.mouse->wireLog().empty());
  }
  {  // Exit asks exactly when the working macro differs from what was last saved.
    LibraryFixture f;
    f.createRecorded("s", 0);
    f.library().save();
    f.library().exit();  // nothing changed since the save: closes at once
    EXPECT_TRUE(f.dialog().is_null());
    f.finishUploads();

    f.library().openEdit(0);
    EXPECT_EQ(f.dialog()["saved"], true);
    f.library().exit();  // opened and left as it was
    EXPECT_TRUE(f.dialog().is_null());

    f.library().openEdit(0);
    f.editor().clearEvents();  // an edit after opening...
    f.library().exit();
    EXPECT_EQ(f.dialog()["exitQuestion"], true) << "an unsaved edit is never dropped without a question";
    f.library().cancelExit();
    f.library().save();
    f.finishUploads();
    f.editor().setType(2);  // ...and one after the save
    EXPECT_EQ(f.dialog()["saved"], false);
    f.library().exit();
    EXPECT_EQ(f.dialog()["exitQuestion"], true);
    f.library().cancelExit();
    f.editor().setType(0);  // changed back to what was saved
    f.library().exit();
    EXPECT_TRUE(f.dialog().is_null());
    EXPECT_TRUE(f.macros()[0]["actions"].empty());
  }
}

TEST(MacroLibrary, NameFieldRulesAndDuplicates) {
  LibraryFixture f;
  f.ctx().macro().setMacroList(testing::macrosOf(Json::array({macroOf("Fire", 0), macroOf("Ice", 2)})));
  f.library().openEdit(1);
  EXPECT_FALSE(f.library().checkName("Ice"));  // its own name
  EXPECT_TRUE(f.library().checkName("Fire"));
  EXPECT_EQ(f.dialog()["nameTaken"], true);
  EXPECT_FALSE(f.library().checkName("fire"));  // names are case-sensitive
  EXPECT_EQ(f.dialog()["nameTaken"], false);
  f.library().rename("");
  EXPECT_EQ(f.dialog()["name"], "未命名");
  EXPECT_EQ(f.macros()[1]["name"], "Ice");  // stored only when the dialog saves
  EXPECT_THROW(f.library().rename("123456789012345678901"), std::invalid_argument);
  f.library().rename("一二三四五六七八九十一二三四五六七八九十");  // 20 characters
  f.library().rename("Fire");
  EXPECT_EQ(f.dialog()["nameTaken"], true);  // flagged, still allowed
  f.library().save();
  EXPECT_EQ(f.macros()[1]["name"], "Fire");
  f.finishUploads();
}

TEST(MacroLibrary, WhileRecordingTheDialogButtonsRefuse) {
  LibraryFixture f;
  f.createRecorded("r", 0);
  f.editor().startRecording(0);
  EXPECT_EQ(f.dialog()["recording"], true);
  EXPECT_THROW(f.library().save(), std::logic_error);
  EXPECT_THROW(f.library().exit(), std::logic_error);
  EXPECT_THROW(f.library().resetEvents(), std::logic_error);
  EXPECT_THROW(f.library().rename("x"), std::logic_error);
  f.editor().stopRecording();
  f.library().resetEvents();
  EXPECT_TRUE(f.editor().macro().actions.empty());
  EXPECT_EQ(f.sink.titles(), (std::vector<std::string>{"Has been reset"}));
  EXPECT_TRUE(f.macros().empty());  // nothing saved
}

// A mouse whose read-back of the piece at address 56 has one byte changed.
struct CorruptingMouse : sim::SimMouse {
  using SimMouse::SimMouse;
  std::optional<Bytes> answer(const Bytes& frame) override {
    // The real answer is made first, so the simulated memory holds the correct bytes and only what
    // is reported back is wrong.
    auto reply = SimMouse::answer(frame);
    // Bytes 3 and 4 of the request give the address, low byte first, so this matches the piece at
    // 56.
    if (reply && frame.at(0) == device::ReportId::MacroMemory && frame.at(3) == 56 && frame.at(4) == 0)
      (*reply).at(8 + 3) ^= 0xFF;
    return reply;
  }
};

TEST(MacroLibrary, AnUploadThatTheMouseDoesNotHoldIsReported) {
  {
    LibraryFixture f(
        [](boost::asio::io_context& io) { return std::make_shared<CorruptingMouse>(io, sim::SimModel::Wired); });
    f.createRecorded("c", 0);
    f.library().save();
    f.finishUploads();
    ASSERT_EQ(f.sink.notices.size(), 2u);
    EXPECT_EQ(f.sink.notices[1].status, "error");
    EXPECT_EQ(f.sink.notices[1].title,
              "The macros were not uploaded correctly: the mouse's memory differs at byte 59. Save again to retry.");
  }
  {
    LibraryFixture f;
    f.mouse->dropAnswersWhere([](const Bytes& frame) {
      return frame.at(0) == device::ReportId::MacroMemory && frame.at(3) == 0 && frame.at(4) == 0;
    });
    f.createRecorded("n", 0);
    f.library().save();
    f.finishUploads();
    ASSERT_EQ(f.sink.notices.size(), 2u);
    EXPECT_EQ(f.sink.notices[1].title, "The macros were not uploaded: the mouse did not answer. Save again to retry.");
  }
  // Cut off by an unplug: the reason in the page's language, said once.
  for (const auto& [language, title] :
       {std::pair{"en_US", "The macros were not uploaded: the mouse is no longer connected"},
        std::pair{"zh_CN", "宏上传失败：鼠标已断开连接"}}) {
    SCOPED_TRACE(language);
    LibraryFixture f;
    f.translator.setLanguage(language);
    f.createRecorded("u", 0);
    f.library().save();
    f.backend->unplug(f.mouse);
    f.finishUploads();
    ASSERT_EQ(f.sink.notices.size(), 2u);
    EXPECT_EQ(f.sink.notices[1].title, title);
  }
}

TEST(MacroLibrary, WithoutAMouseOnlyTheLibraryAndTheBindingsChange) {
  LibraryFixture f;
  f.ctx().macro().setMacroList(testing::macrosOf(Json::array({macroOf("a", 0), macroOf("b", 2)})));
  f.bind(3, 112, 1, 2, "b");
  f.ctx().disconnectMouse();
  f.createRecorded("new", 0);
  f.library().save();
  f.library().exit();
  f.run(f.library().deleteMacro(0));
  f.settle();
  EXPECT_FALSE(f.library().uploading());
  EXPECT_TRUE(f.mouse->wireLog().empty());
  ASSERT_EQ(f.macros().size(), 2u);
  EXPECT_EQ(bindingOf(f.bindings()[3]), (std::vector<int>{112, 0, 0, 2}));

  // Once a mouse is connected again, the library it missed goes to it.
  f.connect();
  f.finishUploads();
  const auto image = device::buildMacroImage(device::macroLibraryFromJson(f.macros()));
  const auto& memory = f.mouse->firmware().state.macroMemory;
  EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin()));
}

// A stored library holding a delay the mouse cannot play: its row says what to mend, and no
// upload goes out (not wrapped, not half-sent) until the macro is mended in the editor, whose
// save keeps to the same rule, the sum of a pause included.
TEST(MacroLibrary, AStoredDelayTheMouseCannotPlayIsShownAndNeverUploaded) {
  LibraryFixture f;
  Json slow = Json::array({keyAction("KeyA", "keydown"),
                           {{"id", newActionId()}, {"type", 2}, {"action", ""}, {"delay", 70000}},
                           keyAction("KeyA", "keyup")});
  f.ctx().macro().setMacroList(testing::macrosOf(Json::array({macroOf("a", 0), macroOf("slow", 0, slow)})));
  f.settle();
  const auto rows = f.library().snapshot()["macros"];
  EXPECT_TRUE(rows[0]["mend"].is_null());
  EXPECT_EQ(
      rows[1]["mend"],
      "The macro \"slow\" cannot go to the mouse: event 2 is a delay of 70000, and a delay takes 1 to 65535 ms (0 "
      "means 10 ms). Change it, then save the macro again.");

  f.mouse->clearWireLog();
  f.run(f.library().deleteMacro(0));
  f.settle();
  EXPECT_EQ(f.count(kWritePiece), 0u);
  EXPECT_EQ(f.count(kCommit), 0u);
  ASSERT_FALSE(f.sink.notices.empty());
  EXPECT_EQ(f.sink.notices.back().status, "error");
  EXPECT_NE(f.sink.notices.back().title.find("\"slow\" cannot go to the mouse: event 2"), std::string::npos)
      << f.sink.notices.back().title;

  // Mended in the editor: two delays of 65535 are one pause too long, and refused.
  f.library().openEdit(0);
  const auto delayId = f.editor().macro().actions.at(1).id.value();
  f.editor().setDelay(delayId, "65535");
  const auto second = f.editor().insert(delayId, "after", "delay");
  f.editor().setDelay(second, "65535");
  f.sink.notices.clear();
  EXPECT_FALSE(f.library().save());
  ASSERT_EQ(f.sink.notices.size(), 1u);
  EXPECT_NE(f.sink.notices[0].title.find("events 2 to 3 add up to 131070 ms"), std::string::npos)
      << f.sink.notices[0].title;
  EXPECT_EQ(f.count(kWritePiece), 0u);

  f.editor().setDelay(second, "0");  // a field's 0 is the editor's 50
  EXPECT_FALSE(f.library().save());
  f.editor().setDelay(delayId, "400");
  ASSERT_TRUE(f.library().save());
  f.finishUploads();
  EXPECT_TRUE(f.library().snapshot()["macros"][0]["mend"].is_null());
  EXPECT_GT(f.count(kWritePiece), 0u);
  const auto& memory = f.mouse->firmware().state.macroMemory;
  // The first event's pause: 400 + 50.
  EXPECT_EQ(memory[68] | memory[69] << 8, 450);
}

}  // namespace
}  // namespace kt::views
