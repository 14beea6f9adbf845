// The DPI view against the simulated mouse: what each action sends, stores and shows.
#include "views/settings/dpi_view_model.h"

#include "settings_fixture.h"

namespace kt::views {
namespace {

using testing::dpiAt;
using testing::kCountPos;
using testing::kIndexPos;
using testing::SettingsFixture;
using namespace std::chrono_literals;

// The list covers every stage the view holds, including those beyond count(), which is why a test
// with a count of 4 still compares six values.
std::vector<int> shownValues(const DpiViewModel& dpi) {
  std::vector<int> out;
  for (const auto& s : dpi.stages()) out.push_back(s.dpiValue);
  return out;
}

// A settings frame has room for six stages, and all six are read whatever count the frame carries.
std::vector<int> sentValues(const Bytes& frame) {
  std::vector<int> out;
  for (int i = 0; i < 6; ++i) out.push_back(dpiAt(frame, i));
  return out;
}

// The shipped model's stages (800 ... 12000) with the given stage selected.
struct DpiFixture : SettingsFixture {
  // A pointer, because the view is fetched only after the constructor body has connected the
  // mouse.
  DpiViewModel* dpi = nullptr;
  DpiFixture() {
    connect();
    dpi = &view<DpiViewModel>();
    // Restoring gives each test the same start: six stages with stage 1 selected. The restore
    // itself sends a frame, so it has to settle before the log is emptied.
    dpi->restoreDefault();
    settle();
    mouse->clearWireLog();
  }
};

TEST(DpiView, CommitSortsTheStagesAndSendsTheNewPositionOfTheValue) {
  DpiFixture f;
  f.dpi->selectStage(3);  // 3200
  f.settle();
  f.mouse->clearWireLog();

  // The selected 3200 becomes 1000, giving 800, 1200, 1600, 1000, 6400, 12000. Sorting moves the
  // new value to position 1, and the selection goes with it.
  f.dpi->commit(1000);
  f.settle();
  EXPECT_EQ(shownValues(*f.dpi), (std::vector<int>{800, 1000, 1200, 1600, 6400, 12000}));
  EXPECT_EQ(f.dpi->selected(), 1);
  EXPECT_EQ(f.dpi->sliderValue(), 1000);
  // Colours stay with their positions.
  EXPECT_EQ(f.dpi->stages()[3].dpiColor, "#ffff00");

  auto frames = f.settingsWrites();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].at(kIndexPos), 2);  // dpi_index 1, sent as 1 + 1
  EXPECT_EQ(sentValues(frames[0]), (std::vector<int>{800, 1000, 1200, 1600, 6400, 12000}));
  // The record and the profile in use hold what was sent.
  const auto& record = *f.ctx().state().mouseConfigInfo;
  EXPECT_EQ(record.dpi_index, 1);
  EXPECT_EQ(record.dpi2_value, 1000);
  const Json stored = Json(f.ctx().profile().profiles()[0])["defaultConfig"];
  EXPECT_EQ(stored["dpi_index"], 1);
  EXPECT_EQ(stored["dpi2_value"], 1000);
}

TEST(DpiView, CommittedValuesAreKeptInRangeAndWhole) {
  // No value at all is stored as the minimum, 200, and halves round up: 1234.5 gives 1235. The
  // huge negative number lies far outside the range of int, so the limits must apply before any
  // conversion.
  struct Case {
    std::optional<double> typed;
    int stored;
  } cases[] = {{50, 200}, {20000, 12000}, {std::nullopt, 200}, {1234.5, 1235}, {1234.4, 1234}, {-3e300, 200}};
  for (const auto& c : cases) {
    DpiFixture f;
    f.dpi->selectStage(0);
    f.dpi->commit(c.typed);
    f.settle();
    EXPECT_EQ(f.dpi->sliderValue(), c.stored);
    auto sent = sentValues(f.lastSettingsWrite());
    EXPECT_NE(std::find(sent.begin(), sent.end(), c.stored), sent.end()) << c.stored;
    // The selection is looked up again because sorting may have moved the committed value away
    // from stage 0, as 12000 does.
    EXPECT_EQ(f.dpi->stages()[static_cast<std::size_t>(f.dpi->selected())].dpiValue, c.stored);
  }
}

TEST(DpiView, ACommittedValueThatAnotherStageHasSelectsTheFirstHoldingIt) {
  DpiFixture f;
  f.dpi->selectStage(5);
  // Stage 5 changes from 12000 to 1600, which stage 2 already has. After sorting, 1600 stands at
  // positions 2 and 3, and the lower one is selected and sent as 2 + 1 = 3.
  f.dpi->commit(1600);
  f.settle();
  EXPECT_EQ(shownValues(*f.dpi), (std::vector<int>{800, 1200, 1600, 1600, 3200, 6400}));
  EXPECT_EQ(f.dpi->selected(), 2);
  EXPECT_EQ(f.lastSettingsWrite().at(kIndexPos), 3);
}

TEST(DpiView, SortingTakesInTheStagesBeyondTheCount) {
  DpiFixture f;
  auto record = *f.ctx().state().mouseConfigInfo;
  record.dpi_count = 4;
  record.dpi_index = 0;
  record.dpi5_value = 300;
  record.dpi6_value = 400;
  f.ctx().setMouseConfigInfo(record);
  // The view takes stages, count and selection from a record only when this flag is set, so
  // setting the record alone would leave it as it was.
  f.ctx().setDpiSyncData(true);
  f.settle();
  ASSERT_EQ(f.dpi->count(), 4);
  // With 800 replaced, the six values are 5000, 1200, 1600, 3200, 300, 400. All of them are
  // sorted, not just the first four, so 300 and 400 move to the front and 5000 ends at position 5.
  f.dpi->commit(5000);  // stage 1 (800) becomes 5000
  f.settle();
  EXPECT_EQ(shownValues(*f.dpi), (std::vector<int>{300, 400, 1200, 1600, 3200, 5000}));
  EXPECT_EQ(f.dpi->selected(), 5);
  EXPECT_EQ(f.lastSettingsWrite().at(kIndexPos), 6);
}

TEST(DpiView, ARecordSelectsWithinItsStageCount) {
  DpiFixture f;
  auto record = *f.ctx().state().mouseConfigInfo;
  record.dpi_index = 5;
  record.dpi_count = 3;
  record.dpi2_value = 0;  // a stage without a value keeps the one shown
  f.ctx().setMouseConfigInfo(record);
  f.ctx().setDpiSyncData(true);
  f.settle();
  EXPECT_EQ(f.dpi->count(), 3);
  // The record asks for index 5 with three stages, so the selection is held to the last of them, 3
  // - 1 = 2.
  EXPECT_EQ(f.dpi->selected(), 2);
  EXPECT_EQ(shownValues(*f.dpi)[1], 1200);
  // The flag works once: the view clears it after reading the record, and each later reading needs
  // it set again.
  EXPECT_FALSE(f.ctx().state().dpiSyncData);
  // Without the flag a new record does not move the view.
  record.dpi_index = 0;
  f.ctx().setMouseConfigInfo(record);
  f.settle();
  EXPECT_EQ(f.dpi->selected(), 2);
}

TEST(DpiView, RestoreDefaultPutsTheModelStagesBackAndSendsTheCount) {
  SettingsFixture f;
  f.connect();
  auto& dpi = f.view<DpiViewModel>();
  f.settle();
  auto record = *f.ctx().state().mouseConfigInfo;
  record.dpi_count = 3;
  record.dpi_index = 2;
  record.dpi1_value = 900;
  f.ctx().setMouseConfigInfo(record);
  f.ctx().setDpiSyncData(true);
  f.settle();
  ASSERT_EQ(shownValues(dpi)[0], 900);
  ASSERT_EQ(dpi.count(), 3);
  dpi.restoreDefault();
  f.settle();
  EXPECT_EQ(shownValues(dpi), (std::vector<int>{800, 1200, 1600, 3200, 6400, 12000}));
  EXPECT_EQ(dpi.selected(), 1);
  EXPECT_EQ(dpi.count(), 6);
  auto frame = f.lastSettingsWrite();
  EXPECT_EQ(frame.at(kCountPos), 6);
  EXPECT_EQ(frame.at(kIndexPos), 2);
  EXPECT_EQ(sentValues(frame), (std::vector<int>{800, 1200, 1600, 3200, 6400, 12000}));
  EXPECT_TRUE(f.notices().empty());
}

TEST(DpiView, SelectingAStageSendsItAndRefusesHiddenStages) {
  DpiFixture f;
  f.dpi->selectStage(4);
  f.settle();
  EXPECT_EQ(f.lastSettingsWrite().at(kIndexPos), 5);
  EXPECT_EQ(f.dpi->sliderValue(), 6400);
  // With six stages the valid positions are 0 to 5, so 6 and -1 are the nearest values outside.
  EXPECT_THROW(f.dpi->selectStage(6), std::out_of_range);
  EXPECT_THROW(f.dpi->selectStage(-1), std::out_of_range);
}

TEST(DpiView, WithoutAMouseOnlyTheViewChanges) {
  SettingsFixture f;
  // Nothing is connected here, so the stages are put into the context directly. Stage 0 starts
  // selected: 3000 replaces its 800 and sorts behind 1600.
  f.ctx().setMouseDPIGroups({{"0", 0, 800, "#ff0000", ""}, {"1", 1, 1600, "#00ff00", ""}});
  auto& dpi = f.view<DpiViewModel>();
  f.settle();
  dpi.commit(3000);
  f.settle();
  EXPECT_EQ(shownValues(dpi), (std::vector<int>{1600, 3000}));
  EXPECT_TRUE(f.mouse->wireLog().empty());
  EXPECT_FALSE(f.ctx().state().mouseConfigInfo);
}

TEST(DpiView, TheMouseReportsAStageThatTheViewFollowsWithoutChangingTheRecord) {
  DpiFixture f;
  // The index is saved before the press, to show afterwards that the view moved while the stored
  // record kept its old stage.
  int written = static_cast<int>(*f.ctx().state().mouseConfigInfo->dpi_index);
  f.mouse->pressDpiButton();
  f.settle();
  EXPECT_EQ(f.dpi->selected(), f.ctx().state().mouseDpi);
  EXPECT_NE(f.dpi->selected(), written);
  EXPECT_EQ(f.ctx().state().mouseConfigInfo->dpi_index, written);
}

TEST(DpiView, StageReportsShowOneDelayedNoticeWithinTheQuietTime) {
  DpiFixture f;
  // From here time moves only through advance(), so the delays below are exact and do not depend
  // on the machine. The clock must be held before the first press starts a timer.
  kt::testing::HeldClock clock;
  f.mouse->pressDpiButton();
  ASSERT_TRUE(f.advance(300ms));
  f.mouse->pressDpiButton();
  ASSERT_TRUE(f.advance(100ms));
  EXPECT_TRUE(f.notices().empty());  // shown 500 ms after the report
  // This brings the clock to 700 ms. The notice of the press at 0 ms fell due at 500 ms, and the
  // second press at 300 ms adds none of its own.
  ASSERT_TRUE(f.advance(300ms));
  ASSERT_EQ(f.notices().size(), 1u);
  const auto n = f.notices()[0];
  EXPECT_EQ(n.status, "success");
  EXPECT_EQ(n.title, "Mouse information has been updated");
  EXPECT_EQ(n.durationMs, 3000);
  EXPECT_EQ(n.position, "bottom-right");
  EXPECT_TRUE(n.closable);
  // The first press moved from stage 2 (1200) to stage 3 (1600); the rate is 1000 Hz.
  EXPECT_EQ(n.description, "DPI level：3\nDPI value：1600\nRate of return:1000");

  ASSERT_TRUE(f.advance(600ms));
  // By now the clock is at 1300 ms, past the quiet time, so the new report gets a notice. Rate
  // code 7 has no known rate and is shown as a raw number.
  f.mouse->changeReportRate(7);
  ASSERT_TRUE(f.advance(600ms));
  ASSERT_EQ(f.notices().size(), 2u);
  EXPECT_NE(f.notices()[1].description.find("Rate of return:未知(7)"), std::string::npos);
}

TEST(DpiView, SliderMarksForARangeWithoutThem) {
  EXPECT_EQ(generatedSliderMarks(100, 12000).size(), 13u);
  EXPECT_EQ(generatedSliderMarks(100, 12000).front(), 200);
  // Marks go up by 4000 from the minimum. After 24200 the next would be 28200, past the end, so
  // the maximum is added as the last mark; in the range below, 16000 falls on a step and appears
  // once.
  EXPECT_EQ(generatedSliderMarks(200, 26000), (std::vector<int>{200, 4200, 8200, 12200, 16200, 20200, 24200, 26000}));
  EXPECT_EQ(generatedSliderMarks(0, 16000), (std::vector<int>{0, 4000, 8000, 12000, 16000}));
}

TEST(DpiView, ChangingTheProfileIndexReadsTheRecordAgain) {
  DpiFixture f;
  auto record = *f.ctx().state().mouseConfigInfo;
  record.dpi_index = 4;
  f.ctx().setMouseConfigInfo(record);  // no sync flag: the view stays
  f.settle();
  ASSERT_EQ(f.dpi->selected(), 1);
  // Setting the profile index makes the view read the record even without the sync flag, so the
  // waiting index 4 now takes effect.
  f.ctx().setProfileIndex(0);
  f.settle();
  EXPECT_EQ(f.dpi->selected(), 4);
}

}  // namespace
}  // namespace kt::views
