#include "views/page_tasks.h"

#include <gtest/gtest.h>

#include <boost/asio/steady_timer.hpp>
#include <chrono>

#include "sim_fixture.h"

namespace kt::views {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// A task parked on something that is finished from outside, as the mouse's answer is.
asio::awaitable<void> waitThenMark(std::shared_ptr<device::PendingOperation> answer, bool& resumed) {
  co_await answer->wait();
  resumed = true;
}

asio::awaitable<int> answerAfter(std::shared_ptr<device::PendingOperation> answer, int value) {
  co_await answer->wait();
  co_return value;
}

asio::awaitable<void> failing() {
  co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
  throw std::runtime_error("the mouse said no");
}

TEST(PageTasks, ATaskWhoseAnswerComesAfterThePageClosedNeverResumes) {
  asio::io_context io;
  auto answer = std::make_shared<device::PendingOperation>();
  bool resumed = false;
  {
    PageTasks tasks(io);
    tasks.spawn(waitThenMark(answer, resumed), "waiting");
    io.poll();
    io.restart();
  }  // the page goes while the task waits
  answer->finish(nullptr);
  io.run();
  EXPECT_FALSE(resumed);

  // The same task on an open page resumes.
  PageTasks open(io);
  auto second = std::make_shared<device::PendingOperation>();
  open.spawn(waitThenMark(second, resumed), "waiting");
  second->finish(nullptr);
  io.restart();
  io.run();
  EXPECT_TRUE(resumed);
}

TEST(PageTasks, ClosingCancelsWaitingTimersAtOnce) {
  asio::io_context io;
  PageTasks tasks(io);
  bool woke = false;
  tasks.spawn(
      [](bool& woke) -> asio::awaitable<void> {
        asio::steady_timer timer(co_await asio::this_coro::executor, 1h);
        co_await timer.async_wait(asio::use_awaitable);
        woke = true;
      }(woke),
      "sleeping");
  io.poll();
  // Pages close on the loop's thread. An hour's timer holds the loop no longer: the
  // cancelled wait ends, dropped unresumed.
  asio::post(io, [&] { tasks.close(); });
  io.restart();
  io.run();
  EXPECT_FALSE(woke);
}

TEST(PageTasks, RunGivesTheResultTheFailureOrPageClosed) {
  asio::io_context io;
  PageTasks tasks(io);

  auto answer = std::make_shared<device::PendingOperation>();
  answer->finish(nullptr);
  EXPECT_EQ(testing::runCoroutine(io, tasks.run(answerAfter(answer, 7))), 7);
  EXPECT_THROW(testing::runCoroutine(io, tasks.run(failing())), std::runtime_error);

  // The waiter is told when the page closes under it, and the task itself never resumes.
  auto never = std::make_shared<device::PendingOperation>();
  bool resumed = false;
  bool closedSeen = false;
  asio::co_spawn(io, tasks.run(waitThenMark(never, resumed)), [&](std::exception_ptr e) {
    try {
      if (e) std::rethrow_exception(e);
    } catch (const PageClosed&) { closedSeen = true; }
  });
  io.restart();
  io.poll();
  tasks.close();
  never->finish(nullptr);
  io.restart();
  io.run();
  EXPECT_TRUE(closedSeen);
  EXPECT_FALSE(resumed);

  // Nothing starts on a closed page; a waiter learns so at once.
  EXPECT_THROW(testing::runCoroutine(io, tasks.run(answerAfter(answer, 1))), PageClosed);
}

}  // namespace
}  // namespace kt::views
