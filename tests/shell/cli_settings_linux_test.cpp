// `dpi` and `perf`, run as a user would against the simulated mouse: what each good or bad
// argument list sends (the wire log), what the mouse holds afterwards (read back by the next
// run) and the exit code.
#include "cli_program.h"
#include "records/settings_description.h"

namespace {

using namespace kt::cli_test;

using CliSettings = CliProgram;

TEST_F(CliSettings, DpiPrintsTheStagesInUseTheSelectionAndTheModelRange) {
  EXPECT_EQ(readBack("dpi"), Json::parse(R"({"stages": [800, 1200, 1600, 3200, 6400, 12000], "selected": 2,
                                             "range": {"min": 200, "max": 12000}})"));
  EXPECT_EQ(wire(), kConnectReads);
  auto text = run("dpi");
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_TRUE(contains(text.out, "Range:      200-12000")) << text.out;
}

TEST_F(CliSettings, DpiSetWritesSortedStagesAndTheirCountOrRefusesBeforeSendingAnything) {
  struct Case {
    const char* args;
    int exitCode;
    const char* said;       // a part of what the command prints
    const char* afterward;  // `dpi --json` afterwards; nullptr: nothing may have been sent
  };
  const Case cases[] = {
      {"dpi set 3200,800,1600 --select 2", 0, "Stages:     800 1600 3200",
       R"({"stages": [800, 1600, 3200], "selected": 2, "range": {"min": 200, "max": 12000}})"},
      // The selection (stage 2) stays within the new count.
      {"dpi set 900", 0, "Selected:   1", R"({"stages": [900], "selected": 1, "range": {"min": 200, "max": 12000}})"},
      {"dpi set 12000,200,400,600,800,1000 --select 6", 0, "Selected:   6",
       R"({"stages": [200, 400, 600, 800, 1000, 12000], "selected": 6, "range": {"min": 200, "max": 12000}})"},
      {"dpi set 199", 2, "DPI stage 1: 199 is outside what the mouse takes (200-12000)", nullptr},
      {"dpi set 800,12001", 2, "DPI stage 2: 12001 is outside what the mouse takes (200-12000)", nullptr},
      {"dpi set 800,abc", 2, "\"abc\" is not a whole number", nullptr},
      {"dpi set 800.5", 2, "\"800.5\" is not a whole number", nullptr},
      {"dpi set 800,,1600", 2, "\"\" is not a whole number", nullptr},
      {"dpi set -800", 2, "", nullptr},
      {"dpi set 1,2,3,4,5,6,7", 2, "at most 6 stages; 7 values were given", nullptr},
      {"dpi set 800,1600 --select 3", 2, "--select 3 names no stage of the 2 given", nullptr},
      {"dpi set 800 --select 0", 2, "--select 0 names no stage", nullptr},
      {"dpi set", 2, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto result = runFresh(c.args, c.exitCode, c.said);
    if (!c.afterward) {
      EXPECT_TRUE(wire().empty());
      EXPECT_FALSE(contains(result.out, "DPI set")) << result.out;
      continue;
    }
    const auto writes = writesAfterConnect();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].substr(0, 4), "f00f");  // the settings write
    EXPECT_EQ(readBack("dpi"), Json::parse(c.afterward));
  }
}

TEST_F(CliSettings, DpiSelectChoosesAStageInUse) {
  struct Case {
    const char* before;  // a command run first, or nullptr
    const char* args;
    int exitCode;
    int selected;  // afterwards
    std::size_t writes;
  };
  const Case cases[] = {
      {nullptr, "dpi select 5", 0, 5, 1},
      {nullptr, "dpi select 6", 0, 6, 1},
      {"dpi set 800,1600", "dpi select 2", 0, 2, 1},
      // Refused after reading the count: the reads went out, nothing was written.
      {"dpi set 800,1600", "dpi select 3", 2, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    freshMouse();
    if (c.before) { ASSERT_EQ(run(c.before).exitCode, 0); }
    clearWire();
    auto result = run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
    EXPECT_EQ(writesAfterConnect().size(), c.writes);
    EXPECT_EQ(readBack("dpi")["selected"], c.selected);
  }
  for (const char* args : {"dpi select 0", "dpi select 7", "dpi select two", "dpi select"}) {
    SCOPED_TRACE(args);
    freshMouse();
    EXPECT_EQ(run(args).exitCode, 2);
    EXPECT_TRUE(wire().empty());
  }
}

TEST_F(CliSettings, PerfSetChangesWhatItNamesAndRefusesTheRestBeforeSendingAnything) {
  struct Case {
    const char* args;
    int exitCode;
    const char* said;
    const char* afterward;  // `perf --json` afterwards; nullptr: nothing may have been sent
    std::size_t writes;
  };
  const char* unchanged = R"({"sleep": 10, "scroll": "forward", "wake": "move", "rate": 1000, "wired": true})";
  const Case cases[] = {
      {"perf", 0, "Sleep:       10 minutes", unchanged, 0},
      {"perf set sleep=never scroll=reverse wake=click", 0, "Scroll:      reverse",
       R"({"sleep": "never", "scroll": "reverse", "wake": "click", "rate": 1000, "wired": true})", 1},
      {"perf set sleep=100", 0, "Sleep:       100 minutes",
       R"({"sleep": 100, "scroll": "forward", "wake": "move", "rate": 1000, "wired": true})", 1},
      // On its cable the mouse reports at 1000 Hz: as in the view, nothing is written.
      {"perf set rate=1000", 0, "Report rate: 1000 Hz", unchanged, 0},
      {"perf set rate=500", 2, "on its cable the mouse reports at 1000 Hz only", nullptr, 0},
      {"perf set rate=300", 2, "rate takes 125, 250, 500 or 1000", nullptr, 0},
      {"perf set sleep=101", 2, "sleep takes minutes 1-100 or never", nullptr, 0},
      {"perf set sleep=-1", 2, "sleep takes", nullptr, 0},
      // "never" is the word for it, as the help says; numbers are minutes 1-100 only.
      {"perf set sleep=0", 2, "sleep takes minutes 1-100 or never", nullptr, 0},
      {"perf set sleep=9223372036854775808", 2, "sleep takes minutes 1-100 or never", nullptr, 0},
      {"perf set sleep=", 2, "sleep takes", nullptr, 0},
      {"perf set scroll=up", 2, "scroll takes forward or reverse", nullptr, 0},
      {"perf set wake=shake", 2, "wake takes click or move", nullptr, 0},
      {"perf set colour=red", 2, "\"colour=red\" is not a setting", nullptr, 0},
      {"perf set sleep=5 sleep=6", 2, "sleep is given twice", nullptr, 0},
      {"perf set", 2, "", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto result = runFresh(c.args, c.exitCode, c.said);
    if (!c.afterward) {
      EXPECT_TRUE(wire().empty());
      continue;
    }
    const auto writes = writesAfterConnect();
    ASSERT_EQ(writes.size(), c.writes);
    for (const auto& w : writes) EXPECT_EQ(w.substr(0, 4), "f00f");
    EXPECT_EQ(readBack("perf"), Json::parse(c.afterward));
  }
}

// The command's words are the settings' description's: every choice it lists is taken and
// shown back as itself (the report rate is the model's and is not written on the cable).
TEST_F(CliSettings, PerfSetTakesEveryChoiceTheDescriptionLists) {
  for (const char* word : {"scroll", "wake", "sleep"}) {
    const auto* field = kt::device::settingsFieldByWord(word);
    ASSERT_NE(field, nullptr) << word;
    const auto choices = kt::device::choicesOf(*field, {});
    ASSERT_FALSE(choices.empty()) << word;
    for (const auto& choice : choices) {
      const auto args = "perf set " + std::string(word) + "=" + choice.word;
      SCOPED_TRACE(args);
      runFresh(args, 0, "Performance settings set");
      EXPECT_EQ(readBack("perf")[word], choice.word);
    }
  }
}

// A raw write left settings the mouse cannot use (stage count 0, report byte 9): a change of
// another field sends the model's defaults for them, and says so; `perf` never shows such a
// value as a rate.
TEST_F(CliSettings, HeldValuesTheMouseCannotUseGoOutAsTheModelsDefaults) {
  ASSERT_EQ(run("perf set sleep=7").exitCode, 0);
  const auto written = wire().back();
  ASSERT_EQ(written.substr(0, 4), "f00f");
  const auto broken = written.substr(0, 20) + "0900" + written.substr(24);
  ASSERT_EQ(run("send " + broken).exitCode, 0);
  const auto shown = run("perf");
  EXPECT_TRUE(contains(shown.out, "Report rate: not a value the mouse can use")) << shown.out;
  EXPECT_EQ(readBack("perf")["rate"], Json());

  clearWire();
  const auto set = run("perf set sleep=5");
  EXPECT_EQ(set.exitCode, 0) << set.out;
  EXPECT_TRUE(contains(set.out,
                       "The mouse held values it cannot use (report_rate, dpi_count, dpi_flag); the model's "
                       "defaults were sent for them."))
      << set.out;
  const auto writes = writesAfterConnect();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].substr(20, 4), "0406");  // report byte and stage count: the model's
  const auto after = readBack("perf");
  EXPECT_EQ(after["rate"], 1000);
  EXPECT_EQ(after["sleep"], 5);
  EXPECT_EQ(readBack("dpi")["stages"].size(), 6u);
}

}  // namespace
