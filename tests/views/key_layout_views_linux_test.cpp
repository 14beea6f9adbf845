// The views under the user's keyboard layout (German and French come from Linux's layout
// files): what the keys show follows it, what is stored and sent does not; a shortcut pressed
// whole becomes one binding; a macro key edits its pair and a text becomes the events that
// type it.
#include <gtest/gtest.h>

#include "device_page_fixture.h"
#include "keys/key_layout.h"

namespace kt::views {
namespace {

using testing::bindingOf;
using testing::DevicePageFixture;
using testing::slotOf;

constexpr int kWriteBindings = device::MouseCommand::WriteBindings;

// The keyboard palette's row of a usage.
Json keyboardRow(const Json& palettes, int usage) {
  for (const auto& palette : palettes)
    if (palette["id"] == "keyboardKey")
      for (const auto& group : palette["groups"])
        for (const auto& row : group["rows"])
          if (row["code2"] == usage) return row;
  return Json();
}

TEST(KeyLayoutViews, LabelsFollowTheLayoutWhileStoredNamesAndFramesStay) {
  DevicePageFixture f;
  f.connect();
  std::set<std::string> announced;
  f.keys().setOnChanged([&](const std::set<std::string>& names) { announced.insert(names.begin(), names.end()); });
  EXPECT_EQ(keyboardRow(f.keys().snapshot()["palettes"], 28)["label"], "Y");

  f.page->setKeyLayout(keys::KeyLayout::named("de"));
  f.settle();
  EXPECT_TRUE(announced.count("palettes") && announced.count("callouts"));
  const auto palettes = f.keys().snapshot()["palettes"];
  EXPECT_EQ(keyboardRow(palettes, 28)["label"], "Z");
  EXPECT_EQ(keyboardRow(palettes, 28)["name"], "Y") << "the row's own name is what a drag stores";
  EXPECT_EQ(keyboardRow(palettes, 40)["label"], "") << "Enter keeps its name";

  // The row the user reads as Z under de: stored as the table names it, sent as its usage.
  f.keys().setSelKeyIndex(3);
  const auto at = f.keys().keyboardRowOf("KeyY");
  ASSERT_TRUE(at);
  ASSERT_TRUE(f.keys().assignRow("keyboardKey", at->first, at->second));
  f.settle();
  EXPECT_EQ(f.bindings()[3].keyName, "Y");
  EXPECT_EQ(bindingOf(f.bindings()[3]), (std::vector<int>{16, 0, 28, 0}));
  EXPECT_EQ(f.sink.titles().back(), "Have set\xEF\xBC\x9AZ");
  auto callouts = f.keys().snapshot()["callouts"];
  EXPECT_EQ(callouts[3]["label"], "Z");
  EXPECT_EQ(callouts[3]["translateLabel"], false);
  const auto frames = f.framesWithCommand(kWriteBindings);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(slotOf(frames[0], 3), (std::vector<int>{16, 0, 28, 0}));

  f.page->setKeyLayout(keys::KeyLayout::us());
  EXPECT_EQ(f.keys().snapshot()["callouts"][3]["label"], "Y");
}

TEST(KeyLayoutViews, AShortcutPressedWholeIsOneBindingAndALoneModifierItsRow) {
  struct Case {
    const char* webCode;
    int modifiers;
    std::vector<int> binding;
    const char* callout;
  };
  const Case cases[] = {
      {"KeyK", 1 | 2, {16, 3, 14, 0}, "CTRL+SHIFT+K"},
      {"F4", 4, {16, 4, 61, 0}, "Alt + F4"},  // the command palette's row
      {"ShiftLeft", 0, {16, 0, 225, 0}, "Left Shift"},
      {"KeyC", 1, {16, 1, 6, 0}, "Copy"},
      {"KeyQ", 64, {16, 64, 20, 0}, "ALT+Q"},  // the right Alt: its own bit
      {"ShiftRight", 1, {16, 1 | 32, 0, 0}, "CTRL+SHIFT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.webCode);
    DevicePageFixture f;
    f.connect();
    f.keys().setSelKeyIndex(2);
    ASSERT_EQ(f.keys().assignKey(c.webCode, c.modifiers), true);
    f.settle();
    EXPECT_EQ(bindingOf(f.bindings()[2]), c.binding);
    const auto frames = f.framesWithCommand(kWriteBindings);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(slotOf(frames[0], 2), c.binding);
    EXPECT_EQ(f.keys().snapshot()["callouts"][2]["label"], c.callout);
  }
  DevicePageFixture f;
  f.connect();
  f.keys().setSelKeyIndex(2);
  EXPECT_FALSE(f.keys().assignKey("NoSuchKey", 1));
  EXPECT_THROW(f.keys().assignKey("KeyK", 256), std::invalid_argument);
  f.keys().setSelKeyIndex(0);
  EXPECT_EQ(f.keys().assignKey("KeyK", 1), false) << "the left button keeps its function";
  f.settle();
  EXPECT_TRUE(f.framesWithCommand(kWriteBindings).empty());
}

struct EditorFixture : DevicePageFixture {
  EditorFixture() {
    connect();
    editor().open(Json{{"name", "m"}, {"type", 0}, {"actions", Json::array()}}.get<device::Macro>());
  }
  Json events() { return editor().snapshot()["events"]; }
  std::string idAt(std::size_t i) { return events().at(i)["id"].get<std::string>(); }
  // The key events as "code down|up", delays as their ms.
  std::string shape() {
    std::string out;
    for (const auto& e : events()) {
      if (!out.empty()) out += ' ';
      out += e["type"] == 2 ? std::to_string(e["delay"].get<int>())
                            : e["webCode"].get<std::string>() + (e["action"] == "keydown" ? "↓" : "↑");
    }
    return out;
  }
  void typeKeys(const std::vector<std::pair<const char*, bool>>& keys) {
    editor().startRecording(0);
    double time = 1;
    for (const auto& [code, down] : keys) {
      RecordedInput in;
      in.code = code;
      in.down = down;
      in.time = time++;
      editor().record(std::span(&in, 1));
    }
    editor().stopRecording();
  }
};

TEST(KeyLayoutViews, AMacroKeyBoxEditsItsPairAndPutsHeldModifiersAroundIt) {
  EditorFixture f;
  f.typeKeys({{"KeyH", true}, {"KeyA", true}, {"KeyA", false}, {"KeyH", false}, {"KeyH", true}, {"KeyH", false}});
  // The first H's press: its release is the fourth key event, not the later press's.
  f.editor().setKey(f.idAt(0), "Escape");
  EXPECT_EQ(f.shape(), "Escape↓ 50 KeyA↓ 50 KeyA↑ 50 Escape↑ 50 KeyH↓ 50 KeyH↑");
  // From the release, the same pair.
  f.editor().setKey(f.idAt(10), "KeyB");
  EXPECT_EQ(f.shape(), "Escape↓ 50 KeyA↓ 50 KeyA↑ 50 Escape↑ 50 KeyB↓ 50 KeyB↑");
  // Ctrl+Shift+K into A's box: the modifiers go down before the pair and up after it.
  f.editor().setKey(f.idAt(2), "KeyK", {"ControlLeft", "ShiftLeft"});
  EXPECT_EQ(f.shape(),
            "Escape↓ 50 ControlLeft↓ 50 ShiftLeft↓ 50 KeyK↓ 50 KeyK↑ 50 ShiftLeft↑ 50 ControlLeft↑ 50 Escape↑ 50 KeyB↓ "
            "50 KeyB↑");
  EXPECT_THROW(f.editor().setKey(f.idAt(0), "KeyQ", {"KeyA"}), std::invalid_argument) << "not a modifier";
}

TEST(KeyLayoutViews, InsertedTextIsTheKeystrokesOfTheLayoutOrNamesWhatItCannotType) {
  EditorFixture f;
  f.page->setKeyLayout(keys::KeyLayout::named("de"));
  EXPECT_EQ(f.editor().insertText("", "Zé@"), 23u);
  EXPECT_EQ(f.shape(),
            "ShiftLeft↓ 50 KeyY↓ 50 KeyY↑ 50 ShiftLeft↑ 50 Equal↓ 50 Equal↑ 50 KeyE↓ 50 KeyE↑ 50 AltRight↓ 50 KeyQ↓ 50 "
            "KeyQ↑ 50 AltRight↑");
  EXPECT_EQ(f.events()[2]["label"], "Z") << "the boxes show the layout's labels";
  // In the middle of the list, joined by the standard delay on both sides.
  f.editor().setStandardDelay("20");
  EXPECT_EQ(f.editor().insertText(f.idAt(0), "y"), 5u);
  EXPECT_EQ(f.shape().rfind("ShiftLeft↓ 20 KeyZ↓ 20 KeyZ↑ 20 50 KeyY↓", 0), 0u) << f.shape();
  const auto before = f.events().size();
  try {
    f.editor().insertText("", "ok 日");
    ADD_FAILURE() << "typed";
  } catch (const keys::UntypeableCharacter& e) { EXPECT_EQ(e.character, "日"); }
  EXPECT_EQ(f.events().size(), before) << "nothing inserted";
}

}  // namespace
}  // namespace kt::views
