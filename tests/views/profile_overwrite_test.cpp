// The connection that finds the mouse holding other bindings or settings than the active
// profile: the mouse's are kept, the profile's earlier content goes into the history, the page
// is told once what differs, and "Use the stored version" puts the profile's back on the mouse.
#include <gtest/gtest.h>

#include "context/history_store.h"
#include "device_page_fixture.h"
#include "views/keys/binding_rules.h"
#include "views/settings/profile_overwrite_view_model.h"

namespace kt::views::testing {
namespace {

struct OverwriteFixture : DevicePageFixture {
  OverwriteFixture() { connect(); }

  ProfileOverwriteViewModel& overwrite() { return page->view<ProfileOverwriteViewModel>(); }
  std::vector<context::HistoryEntry> history() { return ctx().history().entries("KT508WX"); }
  // The page closes and a new one connects, as after a replug.
  void reconnect() {
    page = std::make_unique<DevicePage>(io, link, kv, translator, sink);
    keys();
    connect();
  }
  // The user's own set-up, through the page's road: F5 on the backward button, 1700 at stage 2.
  void setUp() {
    run(ctx().writeBindings(withBinding(bindings(), 3, "F5", 16, 0, 62, 0))->wait());
    auto config = ctx().currentSettings();
    config.dpi2_value = 1700;
    run(ctx().writeSettings(config)->wait());
    settle();
  }
  // Changed elsewhere: another computer, a raw command.
  void changeOnTheMouse() {
    mouse->firmware().setBinding(3, 32, 2, 0, 0);
    auto config = mouse->firmware().settings();
    config.dpi2_value = 3200;
    mouse->firmware().setSettings(config);
  }
};

TEST(ProfileOverwrite, TheMousesAreKeptTheProfilesGoIntoTheHistoryAndThePageIsToldOnce) {
  OverwriteFixture f;
  f.setUp();
  const auto profileBefore = f.kv.get(f.ctx().profile().storageKey());
  f.changeOnTheMouse();
  f.reconnect();

  auto notice = f.overwrite().notice();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->title, "The mouse held other settings than profile Onboard configuration");
  EXPECT_EQ(notice->items, (std::vector<std::string>{"Back side button: F5 here, Right button on the mouse",
                                                     "DPI stage 2: 1700 here, 3200 on the mouse"}));
  // The mouse's were kept: the profile holds them now.
  const auto& active = f.ctx().profile().profiles()[f.ctx().activeProfilePosition()];
  EXPECT_EQ(active.defaultConfig->dpi2_value, 3200);
  EXPECT_EQ(active.mouseKeys->at(3).type, 32);
  auto history = f.history();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].what, context::kHistoryMouseDiffered);
  EXPECT_EQ(history[0].profiles, profileBefore);
  EXPECT_EQ(history[0].mouseConfig->dpi2_value, 1700);

  // Once: the next connection finds them equal.
  f.reconnect();
  EXPECT_FALSE(f.overwrite().notice());
  EXPECT_EQ(f.history().size(), 1u);

  // In the page's language.
  f.translator.setLanguage("zh_CN");
  f.ctx().profile().updateMouseConfig(f.ctx().activeProfilePosition(), [&] {
    auto c = f.ctx().currentSettings();
    c.dpi2_value = 1600;
    return c;
  }());
  f.reconnect();
  ASSERT_TRUE(f.overwrite().notice());
  EXPECT_EQ(f.overwrite().notice()->items, std::vector<std::string>{"DPI 档位 2：本机 1600，鼠标上 3200"});
}

TEST(ProfileOverwrite, UsingTheStoredVersionPutsTheProfileBackOnTheMouse) {
  OverwriteFixture f;
  f.setUp();
  const auto bindingsBefore = f.mouse->firmware().state.bindings;
  const auto settingsBefore = f.mouse->firmware().state.settings;
  const auto profileBefore = f.kv.get(f.ctx().profile().storageKey());
  f.changeOnTheMouse();
  f.reconnect();
  ASSERT_TRUE(f.overwrite().notice());

  f.run(f.overwrite().applyStored());
  f.settle();
  EXPECT_FALSE(f.overwrite().notice());
  EXPECT_EQ(toHex(f.mouse->firmware().state.bindings), toHex(bindingsBefore));
  EXPECT_EQ(toHex(f.mouse->firmware().state.settings), toHex(settingsBefore));
  EXPECT_EQ(Json::parse(*f.kv.get(f.ctx().profile().storageKey())), Json::parse(*profileBefore));
  EXPECT_EQ(f.sink.titles().back(), "The stored version of Onboard configuration is on the mouse");
  EXPECT_EQ(f.history()[0].what, context::kHistoryStoredApplied);
  EXPECT_THROW(f.run(f.overwrite().applyStored()), std::logic_error);

  // Keeping the mouse's instead only closes the word.
  f.changeOnTheMouse();
  f.reconnect();
  f.overwrite().dismiss();
  EXPECT_FALSE(f.overwrite().notice());
  EXPECT_EQ(f.ctx().currentSettings().dpi2_value, 3200);
}

TEST(ProfileOverwrite, APageThatStaysDropsTheWordWhenTheMouseComesBackThroughItsReceiver) {
  OverwriteFixture f;
  f.setUp();
  f.changeOnTheMouse();
  f.reconnect();
  ASSERT_TRUE(f.overwrite().notice());

  // The same page connects again (a macro dialog held it open), now to the receiver's name,
  // whose profile list the word is not about.
  f.backend->unplug(f.mouse);
  f.mouse->setModel(sim::SimModel::Receiver);
  f.backend->plug(f.mouse);
  f.grantAll();
  f.connect();
  EXPECT_NE(f.ctx().profile().productName(), "KT508WX");
  EXPECT_FALSE(f.overwrite().notice());
}

TEST(ProfileOverwrite, NoWordWhenTheProfileWasJustMadeFromTheMouse) {
  // The first connection: the mouse has been set up elsewhere, no profile is stored yet.
  DevicePageFixture f;
  f.mouse->firmware().setBinding(3, 32, 2, 0, 0);
  f.connect();
  EXPECT_FALSE(f.page->view<ProfileOverwriteViewModel>().notice());
  EXPECT_TRUE(f.ctx().history().entries("KT508WX").empty());
}

}  // namespace
}  // namespace kt::views::testing
