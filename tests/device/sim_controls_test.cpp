// The text controls of the simulated mouse that `--serve --simulate` reads from its input.
#include <gtest/gtest.h>

#include "protocol/mouse_frames.h"
#include "sim/sim_controls.h"
#include "sim_fixture.h"

namespace kt::sim {
namespace {

// The io_context is declared first because the backend and the mouse are built from it, and
// members are initialised in declaration order. The constructor plugs the mouse in, so a test
// starts with one wired device listed.
struct Controlled {
  asio::io_context io;
  SimBackend backend{io};
  std::shared_ptr<SimMouse> mouse = std::make_shared<SimMouse>(io, SimModel::Wired);
  Controlled() { backend.plug(mouse); }
  // An empty result means the line was accepted; a refused line gives a non-empty text.
  std::string apply(std::string_view line) { return applySimControl(backend, mouse, line); }
};

TEST(SimControls, PlugAndModeChangeWhatTheComputerSees) {
  Controlled c;
  EXPECT_EQ(c.apply("unplug"), "");
  EXPECT_TRUE(c.backend.enumerate().empty());
  EXPECT_EQ(c.apply("unplug"), "") << "pulling out what is out changes nothing";
  EXPECT_EQ(c.apply("plug"), "");
  EXPECT_EQ(c.apply("plug"), "") << "plugging in twice is still one device";
  ASSERT_EQ(c.backend.enumerate().size(), 1u);

  const auto wiredKey = c.backend.enumerate()[0].key;
  // The extra spaces around and between the words must not matter.
  EXPECT_EQ(c.apply("  mode   receiver "), "");
  auto seen = c.backend.enumerate();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].vendorId, kReceiverVendorId);
  EXPECT_NE(seen[0].key, wiredKey) << "the receiver is a new connection";
  EXPECT_EQ(c.apply("mode wired"), "");
  EXPECT_EQ(c.backend.enumerate().at(0).vendorId, kWiredVendorId);
}

TEST(SimControls, MouseActionsChangeWhatItKeeps) {
  Controlled c;
  EXPECT_EQ(c.apply("report-rate 1"), "");
  EXPECT_EQ(c.mouse->firmware().settings().report_rate, 1);
  EXPECT_EQ(c.apply("battery 15 charging"), "");
  EXPECT_EQ(c.mouse->firmware().state.battery, 15);
  EXPECT_TRUE(c.mouse->firmware().state.charging);
  // Leaving out "charging" clears the flag set by the line before; it does not keep the earlier
  // state.
  EXPECT_EQ(c.apply("battery 90"), "");
  EXPECT_FALSE(c.mouse->firmware().state.charging);
  const auto index = c.mouse->firmware().settings().dpi_index;
  EXPECT_EQ(c.apply("dpi-button"), "");
  EXPECT_NE(c.mouse->firmware().settings().dpi_index, index);
  EXPECT_EQ(c.apply(""), "") << "a blank line does nothing";
}

TEST(SimControls, ASilentMouseStaysPluggedInLogsFramesAndNeitherActsNorAnswers) {
  Controlled c;
  // With no latency the answer arrives during receiveOutputReport, so this test can check it
  // without ever running the io_context.
  c.mouse->latency = {};
  std::vector<Bytes> answers;
  c.mouse->setEmitter([&](Bytes report) { answers.push_back(std::move(report)); });
  auto settings = c.mouse->firmware().settings();
  const auto stage = settings.dpi_index.value_or(0);
  // Picks a stage other than the current one. If both were the same, the checks below could not
  // tell an ignored frame from one that was acted on.
  settings.dpi_index = stage == 0 ? 1 : 0;
  const auto frame = device::writeSettingsFrame(settings);
  // The mouse takes the frame's first byte apart from the rest, hence the split.
  auto sendSettings = [&] { c.mouse->receiveOutputReport(frame[0], std::span(frame).subspan(1)); };

  EXPECT_EQ(c.apply("silent on"), "");
  sendSettings();
  EXPECT_EQ(c.backend.enumerate().size(), 1u) << "a silent mouse is still plugged in";
  EXPECT_EQ(c.mouse->wireLog().size(), 1u) << "what was sent is logged";
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(c.mouse->firmware().settings().dpi_index, stage) << "nor is the frame acted on";

  EXPECT_EQ(c.apply("silent off"), "");
  // The same frame is sent again, so the silent switch is the one difference between the two
  // outcomes.
  sendSettings();
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_EQ(c.mouse->firmware().settings().dpi_index, settings.dpi_index);
}

TEST(SimControls, WrongLinesAreRefusedAndChangeNothing) {
  // The lines cover missing, unknown, surplus and out-of-range arguments, and a number with a
  // letter after it.
  for (const char* line :
       {"silent", "silent yes", "silent on off", "report-rate 4", "report-rate -1", "report-rate 1x", "report-rate",
        "battery 101", "battery 50 full", "mode usb", "status", "status 256", "unplug now", "fly"}) {
    // A new mouse for each line keeps one wrongly accepted line from affecting the cases after it.
    Controlled c;
    const auto before = c.mouse->firmware().state.toJson();
    EXPECT_NE(c.apply(line), "") << line;
    // A line has to be checked as a whole before any of it is applied: "battery 50 full" must not
    // leave the battery at 50.
    EXPECT_EQ(c.mouse->firmware().state.toJson(), before) << line;
    EXPECT_EQ(c.backend.enumerate().size(), 1u) << line;
    EXPECT_FALSE(c.mouse->silent) << line;
  }
}

}  // namespace
}  // namespace kt::sim
