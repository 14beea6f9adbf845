// The performance view against the simulated mouse.
#include "views/settings/performance_view_model.h"

#include "settings_fixture.h"

namespace kt::views {
namespace {

using testing::kRatePos;
using testing::kScrollPos;
using testing::kSleepPos;
using testing::kWakePos;
using testing::SettingsFixture;

// The constructor connects first, then takes the view and settles, so a test starts with the
// mouse's record already shown.
struct PerfFixture : SettingsFixture {
  PerformanceViewModel* perf = nullptr;
  explicit PerfFixture(sim::SimModel model = sim::SimModel::Wired) : SettingsFixture(model) {
    connect();
    perf = &view<PerformanceViewModel>();
    settle();
  }
  // Gives the sleep byte of each settings write in sending order. Comparing the whole list also
  // catches a write too many.
  std::vector<int> sentSleep() const {
    std::vector<int> out;
    for (const auto& f : settingsWrites()) out.push_back(f.at(testing::kSleepPos));
    return out;
  }
};

TEST(PerformanceView, NeverSleepWritesZeroAndClearingItWritesTheRememberedMinutes) {
  PerfFixture f;
  ASSERT_EQ(f.perf->sleepMinutes(), 10);
  f.perf->setNeverSleep(true);
  f.settle();
  EXPECT_EQ(f.perf->sleepMinutes(), 0);
  EXPECT_TRUE(f.perf->neverSleep());
  f.perf->setNeverSleep(false);
  f.settle();
  EXPECT_EQ(f.perf->sleepMinutes(), 10);
  EXPECT_EQ(f.sentSleep(), (std::vector<int>{0, 10}));
  EXPECT_EQ(Json(f.ctx().profile().profiles()[0])["defaultConfig"]["sleep_light"], 10);
}

TEST(PerformanceView, ReleasingTheSliderSetsTheRememberedMinutes) {
  PerfFixture f;
  f.perf->releaseSleep(0);
  f.settle();
  EXPECT_TRUE(f.perf->neverSleep());
  EXPECT_EQ(f.perf->rememberedMinutes(), 10);
  // Releasing at 0 left the remembered 10 alone, while 25 replaces it. The switch then goes to 0
  // and back to 25, which gives the writes 0, 25, 0, 25. No settle separates these three calls,
  // yet each has its own write.
  f.perf->releaseSleep(25);
  f.perf->setNeverSleep(true);
  f.perf->setNeverSleep(false);
  f.settle();
  EXPECT_EQ(f.sentSleep(), (std::vector<int>{0, 25, 0, 25}));
  // Values out of range throw; they are not clamped.
  EXPECT_THROW(f.perf->releaseSleep(101), std::out_of_range);
  EXPECT_THROW(f.perf->releaseSleep(-1), std::out_of_range);
}

TEST(PerformanceView, OnlyTheFirstRecordSetsTheRememberedMinutes) {
  SettingsFixture f;
  auto& perf = f.view<PerformanceViewModel>();
  auto record = device::builtinMouseConfig();
  record.sleep_light = 5;
  f.ctx().setMouseConfigInfo(record);
  f.settle();
  EXPECT_EQ(perf.rememberedMinutes(), 5);
  record.sleep_light = 20;
  f.ctx().setMouseConfigInfo(record);
  f.settle();
  // The second record moves the slider to 20 but leaves the remembered 5.
  EXPECT_EQ(perf.sleepMinutes(), 20);
  EXPECT_EQ(perf.rememberedMinutes(), 5);

  f.connect();  // the mouse's record (10 minutes) arrives
  perf.setNeverSleep(true);
  perf.setNeverSleep(false);
  f.settle();
  ASSERT_EQ(f.settingsWrites().size(), 2u);
  // Write 0 carries the zero of never sleep. Write 1 goes back to 5, the first record's value,
  // although the mouse itself reported 10.
  EXPECT_EQ(f.settingsWrites()[1].at(kSleepPos), 5);
}

TEST(PerformanceView, RadioChoicesWriteTheirField) {
  PerfFixture f(sim::SimModel::Receiver);
  f.perf->setScrollDirection(1);
  f.perf->setWakeUp(0);
  f.perf->setReportRate(1);
  f.settle();
  auto frames = f.settingsWrites();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].at(kScrollPos), 1);
  // The wake flag sits in the high four bits of its byte, so the shift drops the other flag in the
  // low half.
  EXPECT_EQ(frames[1].at(kWakePos) >> 4, 0);
  EXPECT_EQ(frames[2].at(kRatePos), 2);  // index 1, sent as 1 + 1
  // Each write carries the earlier ones.
  EXPECT_EQ(frames[2].at(kScrollPos), 1);
  EXPECT_THROW(f.perf->setReportRate(4), std::out_of_range);
  EXPECT_THROW(f.perf->setScrollDirection(2), std::out_of_range);
}

// A choice the mouse does not answer: the frame went out, the page is told in its language,
// the view goes back to what the mouse holds, and the profile keeps the choice.
TEST(PerformanceView, AChoiceTheMouseDoesNotAnswerIsSaidAndTheViewShowsTheMousesValue) {
  PerfFixture f;
  f.clearNotices();
  f.mouse->silent = true;
  f.perf->setScrollDirection(1);
  EXPECT_EQ(f.perf->snapshot()["scrollDirection"], 1) << "shown at once, while the mouse is asked";
  f.settle();
  ASSERT_EQ(f.settingsWrites().size(), 1u);
  EXPECT_EQ(f.settingsWrites()[0].at(kScrollPos), 1);
  const auto notices = f.notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].status, "error");
  EXPECT_EQ(notices[0].title, "Not applied on the mouse");
  EXPECT_EQ(notices[0].description.rfind("The wheel direction did not reach the mouse.", 0), 0u)
      << notices[0].description;
  EXPECT_EQ(f.perf->snapshot()["scrollDirection"], 0);
  EXPECT_EQ(f.ctx().profile().profiles()[f.ctx().activeProfilePosition()].defaultConfig->scroll_flag, 1);

  // Answered again: no notice, and the view keeps the choice.
  f.mouse->silent = false;
  f.clearNotices();
  f.perf->setScrollDirection(1);
  f.settle();
  EXPECT_TRUE(f.notices().empty());
  EXPECT_EQ(f.perf->snapshot()["scrollDirection"], 1);
}

TEST(PerformanceView, AWiredMouseOffersOnly1000AndChoosingItWritesNothing) {
  PerfFixture f(sim::SimModel::Wired);
  EXPECT_TRUE(f.perf->wired());
  EXPECT_EQ(f.perf->toJson({"wired"})["wired"], true);
  f.perf->setReportRate(0);
  f.settle();
  EXPECT_TRUE(f.settingsWrites().empty());

  // Before the mode is read the four choices show.
  SettingsFixture fresh;
  EXPECT_FALSE(fresh.view<PerformanceViewModel>().wired());
}

TEST(PerformanceView, ARateChangedOnTheMouseMovesTheSelectionButTheNextWriteCarriesTheRecordsRate) {
  PerfFixture f(sim::SimModel::Receiver);
  int recorded = static_cast<int>(*f.ctx().state().mouseConfigInfo->report_rate);
  ASSERT_EQ(recorded, 3);
  f.mouse->changeReportRate(1);
  f.settle();
  EXPECT_EQ(f.perf->reportRate(), 1);
  f.perf->releaseSleep(30);
  f.settle();
  // The view shows rate 1, but the record still holds 3, so the sleep change goes out with 3 + 1 =
  // 4.
  EXPECT_EQ(f.lastSettingsWrite().at(kRatePos), recorded + 1);
}

TEST(PerformanceView, WithoutARecordTheControlsMoveAndNothingIsSent) {
  SettingsFixture f;
  auto& perf = f.view<PerformanceViewModel>();
  perf.releaseSleep(40);
  perf.setNeverSleep(true);
  f.settle();
  // Nothing has connected, so there is no record to build a frame from. The shown value still
  // follows both calls: 40, then 0.
  EXPECT_EQ(perf.sleepMinutes(), 0);
  EXPECT_TRUE(f.mouse->wireLog().empty());
}

// A mouse holding settings it cannot use (a raw write's stage count 0 and report byte 9): the
// next change sends the model's defaults for them, and the page says so.
TEST(PerformanceView, HeldValuesTheMouseCannotUseGoOutAsDefaultsWithANotice) {
  SettingsFixture f;
  auto firmware = f.mouse->firmware().settings();
  firmware.dpi_count = 0;
  firmware.report_rate = 8;
  f.mouse->firmware().setSettings(firmware);
  f.connect();
  f.clearNotices();
  f.view<PerformanceViewModel>().releaseSleep(5);
  f.settle();
  const auto sent = f.lastSettingsWrite();
  EXPECT_EQ(sent.at(testing::kRatePos), 4);  // the model's 1000 Hz, plus one on the wire
  EXPECT_EQ(sent.at(testing::kCountPos), 6);
  EXPECT_EQ(sent.at(kSleepPos), 5);
  const auto notices = f.notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].status, "warning");
  EXPECT_EQ(notices[0].title,
            "The mouse held values it cannot use (report_rate, dpi_count, dpi_flag); the model's defaults were sent "
            "for them.");

  // Once put right, a change says nothing more.
  f.clearNotices();
  f.view<PerformanceViewModel>().releaseSleep(6);
  f.settle();
  EXPECT_TRUE(f.notices().empty());
}

}  // namespace
}  // namespace kt::views
