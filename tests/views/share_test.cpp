// One mouse on cable and receiver: set up on the cable, the receiver's page offers once to use
// the cable's profiles and macros; "Share" brings them (and the bindings' macro names), and a
// change on the receiver is there on the cable afterwards; stopping keeps both copies.
#include <gtest/gtest.h>

#include "context/history_store.h"
#include "device_page_fixture.h"
#include "views/keys/binding_rules.h"
#include "views/settings/profile_overwrite_view_model.h"
#include "views/settings/profile_view_model.h"
#include "views/settings/share_view_model.h"

namespace kt::views::testing {
namespace {

RecordedInput keyInput(const char* code, bool down, double time) {
  RecordedInput in;
  in.code = code;
  in.down = down;
  in.time = time;
  return in;
}

struct ShareFixture : DevicePageFixture {
  ShareFixture() { connect(); }

  ShareViewModel& share() { return page->view<ShareViewModel>(); }
  ProfileViewModel& profiles() { return page->view<ProfileViewModel>(); }
  std::vector<std::string> profileNames() {
    std::vector<std::string> names;
    for (const auto& p : ctx().profile().profiles()) names.push_back(p.nameText());
    return names;
  }
  // The mouse moves to its receiver (or back to its cable); a new page connects to it.
  void moveTo(sim::SimModel model) {
    backend->unplug(mouse);
    mouse->setModel(model);
    backend->plug(mouse);
    grantAll();
    page = std::make_unique<DevicePage>(io, link, kv, translator, sink);
    keys();
    editor();
    library();
    std::vector<device::HidFilter> filters{{0xFF01, 0x10}};
    ASSERT_TRUE(kt::testing::runCoroutine(io, ctx().connectMouse(filters, "")));
    settle();
  }
  void setUpOnTheCable() {
    library().openCreate();
    library().nameMacro("Fire");
    library().chooseMode(2);
    editor().startRecording(0);
    editor().record(keyInput("KeyA", true, 5));
    editor().record(keyInput("KeyA", false, 90));
    editor().stopRecording();
    ASSERT_TRUE(library().save());
    library().exit();
    finishUploads();
    run(ctx().writeBindings(withBinding(bindings(), 4, "Fire", 112, 0, 0, 2))->wait());
    ASSERT_EQ(profiles().createProfile("Game"), std::nullopt);
    settle();
  }
};

TEST(Share, TheReceiverOffersOnceAndSharedListsStayInStep) {
  ShareFixture f;
  f.setUpOnTheCable();
  EXPECT_FALSE(f.share().toJson({"offer"})["offer"].is_string());

  f.moveTo(sim::SimModel::Receiver);
  const std::string receiver = f.ctx().state().deviceName;
  ASSERT_NE(receiver, "KT508WX");
  // Before sharing the receiver's own lists are empty and the binding names no macro.
  EXPECT_EQ(f.profileNames(), std::vector<std::string>{"onboardConfig"});
  EXPECT_TRUE(f.ctx().macro().macroList().empty());
  EXPECT_EQ(f.bindings()[4].keyName, "Macro1");
  EXPECT_EQ(f.share().snapshot()["offer"], "KT508WX");

  f.share().accept();
  f.settle();
  EXPECT_EQ(f.profileNames(), (std::vector<std::string>{"onboardConfig", "Game"}));
  ASSERT_EQ(f.ctx().macro().macroList().size(), 1u);
  EXPECT_EQ(f.bindings()[4].keyName, "Fire");
  EXPECT_EQ(f.share().snapshot()["sharedWith"], "KT508WX");
  EXPECT_EQ(f.sink.titles().back(), "The profiles and macros of KT508WX are used here too");

  // A change on the receiver is there on the cable.
  ASSERT_EQ(f.profiles().createProfile("Race"), std::nullopt);
  f.settle();
  f.moveTo(sim::SimModel::Wired);
  EXPECT_EQ(f.profileNames(), (std::vector<std::string>{"onboardConfig", "Game", "Race"}));
  EXPECT_EQ(f.share().snapshot()["sharedWith"], receiver);
  EXPECT_TRUE(f.share().snapshot()["offer"].is_null());

  // Stopped: both copies stay, and each goes its own way.
  f.share().stop();
  EXPECT_TRUE(f.share().snapshot()["sharedWith"].is_null());
  ASSERT_EQ(f.profiles().createProfile("Cable"), std::nullopt);
  f.moveTo(sim::SimModel::Receiver);
  EXPECT_EQ(f.profileNames(), (std::vector<std::string>{"onboardConfig", "Game", "Race"}));
  EXPECT_TRUE(f.share().snapshot()["offer"].is_null());  // offered once
}

TEST(Share, TheMouseKeepsWhatItHoldsAndTheTakenProfilesEarlierContentIsKept) {
  ShareFixture f;
  f.setUpOnTheCable();
  const auto cableProfiles = f.kv.get(context::ProfileStore::keyFor("KT508WX"));
  // Changed since on another computer: F5 on the back side button.
  f.mouse->firmware().setBinding(3, 16, 0, 62, 0);
  f.moveTo(sim::SimModel::Receiver);
  f.share().accept();
  f.settle();

  // The mouse's binding went into the taken active profile, in both names' lists.
  const auto& active = f.ctx().profile().profiles().at(f.ctx().activeProfilePosition());
  EXPECT_EQ(bindingOf(active.mouseKeys->at(3)), (std::vector<int>{16, 0, 62, 0}));
  EXPECT_EQ(f.kv.get(context::ProfileStore::keyFor("KT508WX")), f.kv.get(f.ctx().profile().storageKey()));
  // The cable's version is in the history, and the page says what differed.
  const auto history = f.ctx().history().entries(f.ctx().profile().productName());
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history[0].what, context::kHistoryMouseDiffered);
  EXPECT_EQ(history[0].profiles, cableProfiles);
  const auto notice = f.page->view<ProfileOverwriteViewModel>().notice();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->items, std::vector<std::string>{"Back side button: Backward here, F5 on the mouse"});

  // Back on the cable, the profile holds what the mouse does.
  f.moveTo(sim::SimModel::Wired);
  EXPECT_FALSE(f.page->view<ProfileOverwriteViewModel>().notice());
}

TEST(Share, NotNowIsAnsweredOnceAndNothingIsOfferedWithoutAnotherNamesLists) {
  ShareFixture f;
  // Nothing set up on the cable: nothing to offer on the receiver.
  f.moveTo(sim::SimModel::Receiver);
  EXPECT_TRUE(f.share().snapshot()["offer"].is_null());

  f.moveTo(sim::SimModel::Wired);
  f.setUpOnTheCable();
  // Nor to the name that holds lists of its own: taking the other's would lose them.
  f.moveTo(sim::SimModel::Wired);
  EXPECT_TRUE(f.share().snapshot()["offer"].is_null());
  f.moveTo(sim::SimModel::Receiver);
  EXPECT_EQ(f.share().snapshot()["offer"], "KT508WX");
  f.share().decline();
  EXPECT_TRUE(f.share().snapshot()["offer"].is_null());
  EXPECT_THROW(f.share().accept(), std::logic_error);
  f.moveTo(sim::SimModel::Wired);
  f.moveTo(sim::SimModel::Receiver);
  EXPECT_TRUE(f.share().snapshot()["offer"].is_null());
  EXPECT_TRUE(f.ctx().macro().macroList().empty());
}

}  // namespace
}  // namespace kt::views::testing
