// Every command of the mouse's command set, byte for byte on the simulated mouse's wire, and
// what the device object makes of the answers.
#include <gtest/gtest.h>

#include <boost/asio/detached.hpp>
#include <functional>

#include "protocol/mouse_frames.h"
#include "mouse_fixture.h"

namespace kt::device {
namespace {

using namespace std::chrono_literals;
using testing::frameWith;

// Runs the device object's commands against a simulated mouse and checks both ends: the exact
// frame that goes out and the value that comes back. The table-driven cases start one operation on
// a new fixture and compare the single logged frame. The tests after them set up the mouse's
// state, lose answers or send stray reports, and then look at what the reads return. A fixture's
// run drives a coroutine to its end before the next step, so commands within a test follow one
// another in the written order.
std::vector<MouseKey> fiveKeys() {
  return {MouseKey::make(0, 32, 1, 0, 0), MouseKey::make(1, 16, 1, 6, 0), MouseKey::make(2, 48, 0xE9, 0, 0),
          MouseKey::make(3, 112, 2, 0, 3), MouseKey::make(4, 240, 1, 3, 0)};
}

struct FrameCase {
  const char* name;
  // The operations return different results, so they are wrapped in discard to share this one
  // type. The device is passed in when the test runs, because the table is built before any
  // fixture exists.
  std::function<asio::awaitable<void>(MouseDevice&)> operation;
  Bytes expected;
};

class CommandFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CommandFrames, GoOnTheWireByteForByte) {
  testing::MouseFixture f;
  f.run(GetParam().operation(*f.device));
  // Exactly one frame must be logged, so a command that sent a second frame would fail here even
  // if its first one were right.
  ASSERT_EQ(f.wire().size(), 1u);
  EXPECT_EQ(toHex(f.wire()[0]), toHex(GetParam().expected));
}

// Coroutine bodies are written as plain functions of the device: a braced list inside a
// co_await expression trips g++ 12.
template <class T>
asio::awaitable<void> discard(asio::awaitable<T> op) {
  (void)co_await std::move(op);  // these cases check the frame sent, not the answer
}

// Frame bytes count the report id as byte 0. Binding i starts at byte 8 + 4 * i, so the fourth one
// has its type 112 at byte 20 and its code3 3 at byte 23. The light mode travels in a single byte:
// 281 goes out as 281 - 256 = 25. In the settings frame the six DPI values start at byte 13, low
// byte first: 32, 3 is 800 and 224, 46 is 46 * 256 + 224 = 12000.
INSTANTIATE_TEST_SUITE_P(
    MouseDevice, CommandFrames,
    ::testing::Values(
        FrameCase{"version", [](MouseDevice& d) { return discard(d.getVersionInfo()); }, frameWith({{0, 240}, {1, 3}})},
        FrameCase{"read_bindings", [](MouseDevice& d) { return discard(d.getMouseKeys()); },
                  frameWith({{0, 240}, {1, 8}, {2, 165}, {3, 11}, {4, 44}})},
        FrameCase{"write_bindings", [](MouseDevice& d) { return discard(d.setMouseKeys(fiveKeys())); },
                  frameWith({{0, 240}, {1, 9},   {2, 165},   {3, 34},   {4, 44}, {8, 32},  {9, 1},    {12, 16}, {13, 1},
                             {14, 6},  {16, 48}, {17, 0xE9}, {20, 112}, {21, 2}, {23, 3},  {24, 240}, {25, 1},  {26, 3},
                             {28, 33}, {29, 85}, {32, 33},   {33, 56},  {34, 1}, {36, 33}, {37, 56},  {38, 255}})},
        FrameCase{"factory_bindings", [](MouseDevice& d) { return discard(d.resetAllMouseKeys()); },
                  frameWith({{0, 240},
                             {1, 9},
                             {2, 165},
                             {3, 34},
                             {4, 44},
                             {8, 32},
                             {9, 1},
                             {12, 32},
                             {13, 2},
                             {16, 32},
                             {17, 4},
                             {20, 32},
                             {21, 8},
                             {24, 32},
                             {25, 16}})},
        FrameCase{"light_mode", [](MouseDevice& d) { return discard(d.setLightMode(281)); },
                  frameWith({{0, 240}, {1, 33}, {4, 3}, {10, 281 & 0xFF}})},
        FrameCase{"read_settings", [](MouseDevice& d) { return discard(d.getMouseConfigInfo()); },
                  frameWith({{0, 240}, {1, 14}, {2, 165}, {3, 11}, {4, 46}, {5, 1}, {6, 1}, {7, 1}})},
        FrameCase{"write_builtin_settings",
                  [](MouseDevice& d) { return discard(d.setMouseConfigData(builtinMouseConfig())); },
                  frameWith({{0, 240},  {1, 15},  {2, 174}, {3, 10},   {4, 47},  {5, 1},    {6, 1},
                             {7, 1},    {10, 4},  {11, 6},  {12, 3},   {13, 32}, {14, 3},   {15, 64},
                             {16, 6},   {17, 96}, {18, 9},  {19, 128}, {20, 12}, {21, 136}, {22, 19},
                             {23, 224}, {24, 46}, {49, 1},  {50, 53},  {51, 8},  {52, 10},  {54, 0x10}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MouseDevice, BatteryCommandAndItsReport) {
  testing::MouseFixture f;
  // The charge is set before the command goes out, as the mouse reports its state at that moment.
  // The boolean charging flag comes back as the number 1.
  f.mouse->firmware().state.battery = 85;
  f.mouse->firmware().state.charging = true;
  auto info = f.run(f.device->getBatteryInfo());
  ASSERT_EQ(f.wire().size(), 1u);
  EXPECT_EQ(toHex(f.wire()[0]),
            toHex(frameWith({{0, 240}, {1, 48}, {2, 165}, {3, 11}, {4, 46}, {5, 1}, {6, 1}, {7, 1}})));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->battery_value, 85);
  EXPECT_EQ(info->charge_flag, 1);
  EXPECT_TRUE(f.device->onListeners().empty()) << "the one-shot listener must remove itself";
}

TEST(MouseDevice, BatteryReadEndsWithoutAValueWhenNoReportComes) {
  testing::MouseFixture f;
  // Losing the answer loses the battery report too, since here the report is what answers the
  // command.
  f.mouse->dropNextAnswers(1);
  auto start = nowMs();
  auto info = f.run(f.device->getBatteryInfo());
  auto took = nowMs() - start;
  EXPECT_FALSE(info);
  // The lower bound shows that the read keeps waiting for a report and does not give up early, the
  // upper one that the wait is bounded at around a second. The listener has to be gone after this
  // outcome as well.
  EXPECT_GE(took, 950);
  EXPECT_LT(took, 1500);
  EXPECT_TRUE(f.device->onListeners().empty());
}

// A foreign report taken as the battery command's answer does not end the wait: the battery
// report that follows still counts.
TEST(MouseDevice, BatteryReportAfterAForeignAnswerStillCounts) {
  testing::MouseFixture f;
  f.mouse->dropNextAnswers(1);
  // The lambda is called on the spot and run gets the coroutine. Its captures live in the
  // temporary lambda object, which lasts until the end of this statement and so outlives the
  // coroutine. Moving the lambda into a shorter scope would leave the captures dangling.
  auto info = f.run([&]() -> asio::awaitable<std::optional<BatteryInfo>> {
    // An awaitable coroutine does not start until it is awaited, so the helper below is in place
    // before the battery command is sent.
    auto read = f.device->getBatteryInfo();
    asio::co_spawn(
        f.io,
        [&]() -> asio::awaitable<void> {
          // The battery command is out (its answer lost): a foreign report answers it, and once
          // the command has its answer the battery report follows.
          co_await testing::until([&] { return f.wire().size() == 1; });
          // Braces make this a report of one byte with the value 9. Parentheses would make nine
          // zero bytes.
          f.mouse->sendStrayReport(Bytes{9});
          // Without this wait the battery report could arrive while the command is still open and
          // be taken as its answer, and the case under test would not occur.
          co_await testing::until([&] { return f.link.idle(); });
          f.mouse->changeBattery(42, false);
        },
        asio::detached);
    co_return co_await std::move(read);
  }());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->battery_value, 42);
}

TEST(MouseDevice, VersionDigits) {
  struct Case {
    const char* version;
    const char* expected;
  };
  for (auto c : {Case{"2.0.1", "2.0.1"}, Case{"1.3.9", "1.3.9"}}) {
    // A new mouse for each version, so no result can come from an earlier round.
    testing::MouseFixture f;
    f.mouse->firmware().state.version = c.version;
    EXPECT_EQ(f.run(f.device->getVersionInfo()).version, c.expected);
  }
  testing::MouseFixture silent;
  silent.mouse->dropNextAnswers(1);
  // A silent mouse gives the version 0.0.0 and no error, so callers cannot take that string as
  // proof of an answer.
  EXPECT_EQ(silent.run(silent.device->getVersionInfo()).version, "0.0.0");
}

TEST(MouseDevice, BindingsReadBackWhatWasWritten) {
  testing::MouseFixture f;
  auto keys = fiveKeys();
  // Without a successful write the read would return the factory bindings and the comparison below
  // would say nothing about the round trip.
  ASSERT_TRUE(f.run(f.device->setMouseKeys(keys)));
  auto read = f.run(f.device->getMouseKeys());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const auto& k = (*read)[static_cast<std::size_t>(i)];
    // The answer carries only the type and the codes. The index and the key value come from the
    // position in the list, and the name is present but empty, not absent.
    EXPECT_EQ(k.index, i);
    EXPECT_EQ(k.keyValue, i);
    EXPECT_EQ(k.keyName, std::optional<std::string>(""));
    EXPECT_EQ(k.type, keys[static_cast<std::size_t>(i)].type);
    EXPECT_EQ(k.code1, keys[static_cast<std::size_t>(i)].code1);
    EXPECT_EQ(k.code2, keys[static_cast<std::size_t>(i)].code2);
    EXPECT_EQ(k.code3, keys[static_cast<std::size_t>(i)].code3);
  }
}

TEST(MouseDevice, FewerThanFiveBindingsFailBeforeAnythingIsSent) {
  testing::MouseFixture f;
  auto keys = fiveKeys();
  keys.pop_back();
  // The list is checked before a frame is built, so the mouse keeps its old bindings when the call
  // throws.
  EXPECT_THROW((void)f.run(f.device->setMouseKeys(keys)), std::invalid_argument);
  EXPECT_TRUE(f.wire().empty());
}

TEST(MouseDevice, SettingsReadBackWhatWasWrittenAndBlankMouseGivesTheBuiltInRecord) {
  testing::MouseFixture f;
  auto config = builtinMouseConfig();
  config.dpi_index = 4;
  // 4321 is 16 * 256 + 225, so both bytes of the value have to survive the trip.
  config.dpi3_value = 4321;
  config.sensor_flag = 1;
  config.move_light_flag = 1;
  ASSERT_TRUE(f.run(f.device->setMouseConfigData(config)));
  // The mode is set by its own command after the settings were written, and the expected record is
  // brought into line with it further down before the comparison.
  ASSERT_TRUE(f.run(f.device->setLightMode(7)));
  auto read = f.run(f.device->getMouseConfigInfo());
  ASSERT_TRUE(read);
  config.light_mode = 7;
  EXPECT_EQ(*read, config);

  // After makeBlank the read must give the built-in record, with no trace of the values written
  // above.
  f.mouse->firmware().makeBlank();
  read = f.run(f.device->getMouseConfigInfo());
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, builtinMouseConfig());
}

TEST(MouseDevice, FreshSimulatedMouseHasTheModelFactoryState) {
  testing::MouseFixture f;
  auto keys = f.run(f.device->getMouseKeys());
  ASSERT_TRUE(keys);
  // One bit per button, in the order of the list.
  const int buttons[] = {1, 2, 4, 8, 16};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ((*keys)[static_cast<std::size_t>(i)].type, 32);
    EXPECT_EQ((*keys)[static_cast<std::size_t>(i)].code1, buttons[i]);
  }
  auto config = f.run(f.device->getMouseConfigInfo());
  ASSERT_TRUE(config);
  EXPECT_EQ(config->dpi_index, 1);
  EXPECT_EQ(config->dpi2_value, 1200);
  EXPECT_EQ(config->dpi5_value, 6400);
  // The built-in record has 53 here and 1600 as its second DPI value. The 0 and the 1200 above
  // show that the new mouse's own settings were decoded and not replaced as those of a blank one.
  EXPECT_EQ(config->sensor_flag, 0);
  EXPECT_EQ(config->wakeup_flag, 1);
  EXPECT_EQ(f.run(f.device->getVersionInfo()).version, "2.0.1");
}

TEST(MouseDevice, ReadsGiveNothingForAnEmptyOrForeignAnswer) {
  testing::MouseFixture f;
  // One lost answer for each of the two reads. Both must come back empty instead of throwing or
  // giving default values.
  f.mouse->dropNextAnswers(2);
  EXPECT_FALSE(f.run(f.device->getMouseKeys()));
  EXPECT_FALSE(f.run(f.device->getMouseConfigInfo()));
}

TEST(MouseDevice, ConnectModeByVendor) {
  testing::MouseFixture wired;
  // The mode is returned as display text, "wired connection" here and "2.4G connection" below, so
  // a change of wording also changes what callers compare with.
  EXPECT_EQ(wired.device->getConnectMode(), "有线连接");
  testing::MouseFixture receiver(1ms, sim::SimModel::Receiver);
  EXPECT_EQ(receiver.device->getConnectMode(), "2.4G连接");
}

}  // namespace
}  // namespace kt::device
