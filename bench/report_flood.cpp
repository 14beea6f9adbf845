// How long another page waits for an answer while the mouse floods the core with its own
// reports: 8,700 battery reports a second (charging flapping), each posted to the core loop
// on its own as the HID backends post them, while one page has the device page open and a
// second page asks for its state over and over. The floor is 50 ms.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "context/kv_store.h"
#include "server/rpc_methods.h"
#include "server/rpc_router.h"
#include "server/session.h"
#include "sim_fixture.h"
#include "temp_dir.h"

namespace asio = boost::asio;
using namespace kt;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFloorMs = 50;
constexpr int kReportsPerSecond = 8700;
constexpr auto kFloodTime = std::chrono::seconds(3);

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  testing::SimFixture sim;
  testing::TempDir dir;
  context::KvStore store{dir / "store.sqlite3"};
  server::ServerContext context{sim.io, sim.link, store};
  server::RpcRouter router;
  long pushed = 0;  // messages the core sent the device page
  server::Session page{context, [&pushed](std::string) { ++pushed; }};
  server::Session other{context, [](std::string) {}};
  server::addAllMethods(router);
  sim.link.registry.setChooser(testing::chooseAll);
  auto mouse = sim.plug();
  sim.grantAll();
  const json open = {{"id", 1}, {"method", "frame.open"}, {"params", {{"productName", "KT508WX"}}}};
  testing::runCoroutine(sim.io, router.dispatch(page, open.dump()));
  sim.runUntil([&] { return page.devicePage() && page.devicePage()->ctx().state().deviceStatus; });

  // The flood: a thread stands in for the backend's reader, one post per report.
  std::atomic<bool> flooding{true};
  std::atomic<long> posted{0};
  long handled = 0;
  std::thread reader([&] {
    const auto start = Clock::now();
    for (long n = 0; flooding; ++n) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(n * 1000000 / kReportsPerSecond));
      asio::post(sim.io, [&, n] {
        ++handled;
        mouse->changeBattery(static_cast<int>(3 + n % 12), n % 7 < 3);
      });
      ++posted;
    }
  });

  // The other page: one request after the other; the longest time between two answers.
  bool done = false;
  bool finished = false;
  int answered = 0;
  Clock::duration longest{};
  asio::co_spawn(
      sim.io,
      [&]() -> asio::awaitable<void> {
        auto last = Clock::now();
        while (!done) {
          auto answer = co_await router.dispatch(other, R"({"id":1,"method":"home.state"})");
          (void)answer;
          ++answered;
          const auto now = Clock::now();
          longest = std::max(longest, now - last);
          last = now;
          co_await asio::post(sim.io, asio::use_awaitable);
        }
        finished = true;
      },
      asio::detached);
  const auto until = Clock::now() + kFloodTime;
  sim.runUntil([&] { return Clock::now() >= until; }, kFloodTime + std::chrono::seconds(1));
  flooding = false;
  reader.join();
  done = true;
  sim.runUntil([&] { return finished && handled == posted; }, std::chrono::minutes(2));

  const double stall = ms(longest);
  std::printf("%-52s %10s %10s\n", "during the flood", "value", "floor");
  std::printf("%-52s %10ld\n", "battery reports posted", posted.load());
  std::printf("%-52s %10d\n", "answers to the other page", answered);
  std::printf("%-52s %10ld\n", "messages to the device page", pushed);
  std::printf("%-52s %10.1f %10.0f%s\n", "the other page's longest wait, ms", stall, kFloorMs,
              stall <= kFloorMs ? "" : "  over");
  return stall <= kFloorMs ? 0 : 1;
}
