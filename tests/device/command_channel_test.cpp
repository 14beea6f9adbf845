#include <gtest/gtest.h>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "link/command_channel.h"
#include "sim_fixture.h"

namespace kt::device {
namespace {

using namespace std::chrono_literals;
using namespace boost::asio::experimental::awaitable_operators;

// A command with report id 240 and one data byte. (A braced list inside a co_await
// expression trips g++ 12, so tests build their byte lists through this.)
Bytes cmd(std::uint8_t data) { return Bytes{0xF0, data}; }

struct ChannelFixture : testing::SimFixture {
  std::shared_ptr<sim::SimMouse> mouse;
  std::string address;

  explicit ChannelFixture(std::chrono::microseconds latency = 1ms) {
    mouse = plug(sim::SimModel::Wired, latency);
    address = grantAll().at(0).address;
  }
};

TEST(CommandChannel, FrameIsPaddedToSixtyFourBytesWithTheReportIdFirst) {
  ChannelFixture f;
  CommandChannel channel(f.link, f.address);
  auto answer = testing::runCoroutine(f.io, channel.getDeviceData({240, 3}));
  ASSERT_EQ(f.mouse->wireLog().size(), 1u);
  Bytes expected(64, 0);
  expected[0] = 240;
  expected[1] = 3;
  EXPECT_EQ(f.mouse->wireLog()[0], expected);
  // The simulated firmware answers the version command with three ASCII digits.
  ASSERT_GE(answer.size(), 25u);
  EXPECT_EQ(answer[0], 3);
  EXPECT_EQ(std::string(answer.begin() + 22, answer.begin() + 25), "201");
}

// A mouse that answers inside the write call, before the read that pairs with the command
// is registered, must still have its answer taken.
TEST(CommandChannel, AnswerThatArrivesBeforeTheWriteReturnsIsPaired) {
  ChannelFixture f(0us);
  f.mouse->writeDuration = 3ms;  // the answer is milliseconds old when the write returns
  CommandChannel channel(f.link, f.address);
  for (std::uint8_t i = 1; i <= 5; ++i) {
    auto start = nowMs();
    auto answer = testing::runCoroutine(f.io, channel.getDeviceData(cmd(i)));
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0], i);
    EXPECT_LT(nowMs() - start, 400) << "the answer was lost and the read ran into its time limit";
  }
}

// After a lost answer, the reader of the timed-out read must not take the next command's
// answer when the mouse gives it inside the write call.
TEST(CommandChannel, OneLostAnswerDoesNotLoseTheAnswersAfterIt) {
  ChannelFixture f(0us);
  CommandChannel channel(f.link, f.address);
  f.mouse->dropNextAnswers(1);
  EXPECT_TRUE(testing::runCoroutine(f.io, channel.getDeviceData(cmd(1))).empty());
  for (std::uint8_t i = 2; i <= 3; ++i) {
    auto next = testing::runCoroutine(f.io, channel.getDeviceData(cmd(i)));
    ASSERT_FALSE(next.empty()) << "the answer of command " << int(i) << " was swallowed";
    EXPECT_EQ(next[0], i);
  }
}

TEST(CommandChannel, QueuedCommandsGoOutOneAfterAnotherInOrder) {
  ChannelFixture f(30ms);
  CommandChannel channel(f.link, f.address);
  auto answers = testing::runCoroutine(f.io, [&]() -> asio::awaitable<std::vector<Bytes>> {
    auto [a, b, c] =
        co_await (channel.getDeviceData(cmd(1)) && channel.sendDeviceData(cmd(2)) && channel.getDeviceData(cmd(3)));
    co_return std::vector<Bytes>{a, b, c};
  }());
  ASSERT_EQ(f.mouse->wireLog().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(f.mouse->wireLog()[i][1], i + 1);
    EXPECT_EQ(answers[i].at(0), i + 1);
  }
  // Each frame waits for the previous answer (30 ms latency).
  EXPECT_GE(f.mouse->wireTimes()[1] - f.mouse->wireTimes()[0], 29);
  EXPECT_GE(f.mouse->wireTimes()[2] - f.mouse->wireTimes()[1], 29);
}

TEST(CommandChannel, UnansweredCommandHoldsTheQueueForItsTimeLimit) {
  ChannelFixture f;
  CommandChannel channel(f.link, f.address);
  f.mouse->dropNextAnswers(1);
  auto answers = testing::runCoroutine(f.io, [&]() -> asio::awaitable<std::vector<Bytes>> {
    auto [a, b] = co_await (channel.getDeviceData(cmd(1)) && channel.getDeviceData(cmd(2)));
    co_return std::vector<Bytes>{a, b};
  }());
  EXPECT_TRUE(answers[0].empty());
  ASSERT_FALSE(answers[1].empty());
  EXPECT_EQ(answers[1][0], 2);
  EXPECT_GE(f.mouse->wireTimes()[1] - f.mouse->wireTimes()[0], 500);
}

TEST(CommandChannel, LateAnswerNeverAnswersALaterCommand) {
  ChannelFixture f;
  CommandChannel channel(f.link, f.address);
  f.mouse->delayNextAnswer(550ms);  // answered after the read gave up
  auto first = testing::runCoroutine(f.io, channel.getDeviceData(cmd(1)));
  EXPECT_TRUE(first.empty());
  auto second = testing::runCoroutine(f.io, channel.getDeviceData(cmd(2)));
  // The late answer comes (the second command's answer was the first report to go out) and
  // is buffered; the third command goes out in a later millisecond, to which it is stale.
  ASSERT_TRUE(f.runUntil([&] { return f.mouse->reportsSent() == 2; }));
  ASSERT_TRUE(f.drain());
  const auto arrived = nowMs();
  ASSERT_TRUE(f.runUntil([&] { return nowMs() > arrived; }));
  auto third = testing::runCoroutine(f.io, channel.getDeviceData(cmd(3)));
  ASSERT_FALSE(second.empty());
  ASSERT_FALSE(third.empty());
  EXPECT_EQ(second[0], 2);
  EXPECT_EQ(third[0], 3);
}

TEST(CommandChannel, PauseDelaysTheNextWrite) {
  ChannelFixture f;
  CommandChannel channel(f.link, f.address);
  testing::runCoroutine(f.io, [&]() -> asio::awaitable<void> {
    co_await (channel.getDeviceData(cmd(1)) && channel.timeout(100ms) && channel.getDeviceData(cmd(2)));
  }());
  ASSERT_EQ(f.mouse->wireTimes().size(), 2u);
  EXPECT_GE(f.mouse->wireTimes()[1] - f.mouse->wireTimes()[0], 100);
}

TEST(CommandChannel, TwoAddressesRunSideBySide) {
  testing::SimFixture f;
  auto wired = f.plug(sim::SimModel::Wired, 100ms);
  auto receiver = f.plug(sim::SimModel::Receiver, 100ms);
  auto entries = f.grantAll();
  ASSERT_EQ(entries.size(), 2u);
  CommandChannel a(f.link, entries[0].address), b(f.link, entries[1].address);
  auto start = nowMs();
  testing::runCoroutine(f.io, [&]() -> asio::awaitable<void> {
    co_await (a.getDeviceData(cmd(1)) && a.getDeviceData(cmd(2)) && a.getDeviceData(cmd(3)) &&
              b.getDeviceData(cmd(4)) && b.getDeviceData(cmd(5)) && b.getDeviceData(cmd(6)));
  }());
  auto elapsed = nowMs() - start;
  EXPECT_EQ(wired->wireLog().size(), 3u);
  EXPECT_EQ(receiver->wireLog().size(), 3u);
  EXPECT_LT(elapsed, 550) << "the two queues waited for each other";
}

TEST(CommandChannel, SecondChannelOfAnAddressSharesTheQueue) {
  ChannelFixture f(20ms);
  CommandChannel first(f.link, f.address), second(f.link, f.address);
  EXPECT_EQ(first.getHID(), second.getHID());
  EXPECT_EQ(&first.commandQueueWrapper(), &second.commandQueueWrapper());
  testing::runCoroutine(f.io, [&]() -> asio::awaitable<void> {
    co_await (first.getDeviceData(cmd(1)) && second.getDeviceData(cmd(2)) && first.getDeviceData(cmd(3)));
  }());
  ASSERT_EQ(f.mouse->wireLog().size(), 3u);
  EXPECT_EQ(f.mouse->wireLog()[1][1], 2);
  EXPECT_GE(f.mouse->wireTimes()[1] - f.mouse->wireTimes()[0], 19);
}

TEST(CommandChannel, FailedWriteStillCompletesAndTheQueueGoesOn) {
  ChannelFixture f;
  CommandChannel channel(f.link, f.address);
  testing::runCoroutine(f.io, channel.getDeviceData(cmd(1)));  // opens the device
  f.backend->unplug(f.mouse);
  auto answers = testing::runCoroutine(f.io, [&]() -> asio::awaitable<std::vector<Bytes>> {
    auto [a, b] = co_await (channel.getDeviceData(cmd(2)) && channel.getDeviceData(cmd(3)));
    co_return std::vector<Bytes>{a, b};
  }());
  EXPECT_TRUE(answers[0].empty());
  EXPECT_TRUE(answers[1].empty());
  EXPECT_EQ(f.mouse->wireLog().size(), 1u);
}

TEST(CommandChannel, DemoChannelCompletesWithGoneAndKeepsServing) {
  testing::SimFixture f;
  CommandChannel demo(f.link, "demo");
  EXPECT_TRUE(demo.test);
  EXPECT_EQ(demo.getVendorIdId(), -1);
  EXPECT_TRUE(testing::runCoroutine(f.io, demo.getDeviceData(cmd(3))).empty());
  auto result = testing::runCoroutine(f.io, demo.request(cmd(3)));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, LinkFailure::Gone);
  EXPECT_EQ(testing::runCoroutine(f.io, demo.webhid_send_command(cmd(3))), "success");
}

// A frame that cannot be written completes at once with the cause, and the queue goes on:
// callers that only want the answer still get an empty one.
TEST(CommandChannel, FailedWritesCompleteAtOnceWithTheirCause) {
  struct Case {
    const char* name;
    std::function<void(ChannelFixture&)> breakIt;
    LinkFailure expected;
  };
  const std::vector<Case> cases = {
      {"write error", [](ChannelFixture& f) { f.mouse->writeFailure = "bus error"; }, LinkFailure::WriteFailed},
      {"unplugged", [](ChannelFixture& f) { f.unplug(f.mouse); }, LinkFailure::Gone},
  };
  for (const auto& c : cases) {
    ChannelFixture f;
    CommandChannel channel(f.link, f.address);
    ASSERT_TRUE(testing::runCoroutine(f.io, channel.request(cmd(1)))) << c.name;
    c.breakIt(f);
    const auto start = std::chrono::steady_clock::now();
    auto failed = testing::runCoroutine(f.io, channel.request(cmd(2)));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(failed) << c.name;
    EXPECT_EQ(failed.error().kind, c.expected) << c.name;
    EXPECT_FALSE(failed.error().detail.empty()) << c.name;
    EXPECT_LT(took, kReadTimeout) << c.name << ": the failure must not wait for an answer that cannot come";
    EXPECT_TRUE(testing::runCoroutine(f.io, channel.getDeviceData(cmd(3))).empty()) << c.name;
  }
}

TEST(CommandChannel, ADeniedNodeIsNamedAndAMissingAnswerIsATimeout) {
  ChannelFixture f;
  f.mouse->accessDenied = true;
  CommandChannel channel(f.link, f.address);
  auto denied = testing::runCoroutine(f.io, channel.request(cmd(1)));
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error().kind, LinkFailure::AccessDenied);
  EXPECT_EQ(denied.error().node.rfind("sim:", 0), 0u) << denied.error().node;
  EXPECT_NE(describeLinkError(denied.error()).find(denied.error().node), std::string::npos);
  EXPECT_TRUE(f.mouse->wireLog().empty());

  ChannelFixture g;
  CommandChannel answering(g.link, g.address);
  g.mouse->dropNextAnswers(1);
  auto silent = testing::runCoroutine(g.io, answering.request(cmd(1)));
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error().kind, LinkFailure::Timeout);
  EXPECT_EQ(g.mouse->wireLog().size(), 1u);
}

}  // namespace
}  // namespace kt::device
