// The history of destructive changes: each kind keeps what was there, and restoring its entry
// puts back exactly that: the mouse's bindings, settings and macro memory (as the simulated
// mouse holds them) and the stored lists, byte for byte.
#include <gtest/gtest.h>

#include <functional>

#include "context/history_store.h"
#include "device_page_fixture.h"
#include "protocol/macro_image.h"
#include "views/keys/binding_rules.h"
#include "views/settings/other_settings_view_model.h"
#include "views/settings/profile_view_model.h"

namespace kt::views::testing {
namespace {

RecordedInput keyInput(const char* code, bool down, double time) {
  RecordedInput in;
  in.code = code;
  in.down = down;
  in.time = time;
  return in;
}

struct HistoryFixture : DevicePageFixture {
  HistoryFixture() {
    connect();
    profiles();
  }
  ProfileViewModel& profiles() { return page->view<ProfileViewModel>(); }
  std::string product() { return ctx().profile().productName(); }
  std::vector<context::HistoryEntry> history() { return ctx().history().entries(product()); }

  void saveMacro(const std::string& name, const char* code) {
    library().openCreate();
    library().nameMacro(name);
    library().chooseMode(2);
    editor().startRecording(0);
    editor().record(keyInput(code, true, 5));
    editor().record(keyInput(code, false, 90));
    editor().stopRecording();
    ASSERT_TRUE(library().save());
    library().exit();
    finishUploads();
  }

  // A mouse the user has set up: a macro on the mouse and bound, a binding and a DPI stage of
  // their own, a second profile.
  void setUp() {
    saveMacro("Fire", "KeyA");
    saveMacro("Jump", "KeySpace");
    run(ctx().writeBindings(withBinding(bindings(), 3, "Right click", 32, 2, 0, 0))->wait());
    run(ctx().writeBindings(withBinding(bindings(), 4, "Fire", 112, 0, 0, 1))->wait());
    auto config = ctx().currentSettings();
    config.dpi2_value = 1700;
    run(ctx().writeSettings(config)->wait());
    ASSERT_EQ(profiles().createProfile("Game"), std::nullopt);
    settle();
  }

  // What the mouse holds and what is stored, as bytes.
  struct Held {
    Bytes bindings, settings, macroImage;
    std::optional<std::string> profiles, macros;
    bool operator==(const Held&) const = default;
  };
  static void expectSame(const Held& now, const Held& then) {
    EXPECT_EQ(toHex(now.bindings), toHex(then.bindings));
    EXPECT_EQ(toHex(now.settings), toHex(then.settings));
    EXPECT_EQ(toHex(now.macroImage), toHex(then.macroImage));
    EXPECT_EQ(now.profiles, then.profiles);
    EXPECT_EQ(now.macros, then.macros);
  }
  Held held(std::size_t imageSize) {
    const auto& s = mouse->firmware().state;
    Held h{s.bindings, s.settings, Bytes(s.macroMemory.begin(), s.macroMemory.begin() + static_cast<long>(imageSize)),
           kv.get(ctx().profile().storageKey()), kv.get(ctx().macro().storageKey())};
    return h;
  }
  std::size_t imageSize() { return device::buildMacroImage(ctx().macro().macroList()).size(); }
};

std::string importable(HistoryFixture& f) {
  auto text = f.profiles().exportProfile(0).text;
  // Another DPI stage 2 and no macro on the fifth button: a file from elsewhere.
  auto replace = [&](const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  replace("\"dpi2_value\":1700", "\"dpi2_value\":2200");
  replace("\"name\":\"onboardConfig\"", "\"name\":\"Imported\"");
  return text;
}

struct Case {
  const char* what;
  // Brings the mouse to the state the change starts from (beyond the set-up), then the change.
  std::function<void(HistoryFixture&)> before;
  std::function<void(HistoryFixture&)> change;
};

TEST(History, EachDestructiveChangeIsKeptAndRestoresByteForByte) {
  const std::vector<Case> cases = {
      {context::kHistoryFactoryReset,
       {},
       [](HistoryFixture& f) { f.run(f.page->view<OtherSettingsViewModel>().restoreFactorySettings()); }},
      {context::kHistoryResetAllBindings, {}, [](HistoryFixture& f) { ASSERT_TRUE(f.run(f.keys().restoreAll())); }},
      {context::kHistoryProfileImport,
       [](HistoryFixture& f) {
         f.profiles().importText(importable(f));
         f.settle();
       },
       [](HistoryFixture& f) {
         f.profiles().switchProfile(f.ctx().profile().profiles().size() - 1);
         f.settle();
       }},
      {context::kHistoryProfileDelete, {}, [](HistoryFixture& f) { f.profiles().delProfile(1); }},
      {context::kHistoryMacroDelete,
       {},
       [](HistoryFixture& f) {
         f.run(f.library().deleteMacro(0));
         f.finishUploads();
       }},
      {context::kHistoryMacroUpload, {}, [](HistoryFixture& f) { f.saveMacro("Duck", "KeyC"); }},
      {context::kHistoryMouseDiffered,
       {},
       [](HistoryFixture& f) {
         // Changed elsewhere, then the page connects again.
         f.mouse->firmware().setBinding(3, 32, 4, 0, 0);
         f.page = std::make_unique<DevicePage>(f.io, f.link, f.kv, f.translator, f.sink);
         f.connect();
       }},
      {context::kHistoryRestore,
       [](HistoryFixture& f) {
         f.run(f.library().deleteMacro(1));
         f.finishUploads();
       },
       [](HistoryFixture& f) {
         f.run(f.ctx().restoreHistory(0));
         f.finishUploads();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HistoryFixture f;
    f.setUp();
    if (c.before) c.before(f);
    const auto kept = f.history().size();
    const auto size = f.imageSize();
    const auto before = f.held(size);

    c.change(f);
    f.settle();
    auto history = f.history();
    ASSERT_EQ(history.size(), kept + 1);
    EXPECT_EQ(history[0].what, c.what);
    // The change changed something, so the restore below has work to do.
    EXPECT_FALSE(f.held(size) == before);

    f.run(f.ctx().restoreHistory(0));
    f.finishUploads();
    HistoryFixture::expectSame(f.held(size), before);
    EXPECT_EQ(f.history()[0].what, context::kHistoryRestore);
    // The page shows what was restored.
    EXPECT_EQ(Json(f.bindings()), Json(history[0].mouseKeys));
  }
}

TEST(History, KeepsTheLastTwentyNewestFirstAndRefusesAnEntryItHasNot) {
  HistoryFixture f;
  for (int i = 0; i < 23; ++i) f.ctx().keepHistory(context::kHistoryResetAllBindings, std::to_string(i));
  auto history = f.history();
  ASSERT_EQ(history.size(), context::kHistoryLimit);
  EXPECT_EQ(history.front().detail, "22");
  EXPECT_EQ(history.back().detail, "3");
  EXPECT_THROW(f.run(f.ctx().restoreHistory(20)), std::out_of_range);
  EXPECT_EQ(f.history().size(), context::kHistoryLimit);

  // A damaged value is kept aside and the history starts afresh.
  f.kv.set(context::HistoryStore::storageKey(f.product()), R"([{"time":"soon"}])");
  EXPECT_TRUE(f.history().empty());
  EXPECT_TRUE(f.kv.get(context::HistoryStore::storageKey(f.product()) + ".corrupt"));
}

}  // namespace
}  // namespace kt::views::testing
