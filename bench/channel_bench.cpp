// Command channel throughput against the simulated mouse: how much the queue, the frame and
// the read pairing add to each command beyond the mouse's own answer latency, and what a
// command without an answer costs.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <chrono>
#include <cstdio>

#include "link/command_channel.h"
#include "sim_fixture.h"

namespace asio = boost::asio;
using namespace kt;
using Clock = std::chrono::steady_clock;

int main() {
  constexpr int kCommands = 200;
  constexpr auto kLatency = std::chrono::milliseconds(1);

  testing::SimFixture sim;
  auto& io = sim.io;
  auto mouse = sim.plug(sim::SimModel::Wired, kLatency);
  const auto address = sim.grantAll().at(0).address;

  // Built outside the coroutine: a braced byte list inside one trips g++ 12.
  const Bytes versionCommand{0xF0, 3};
  double total = 0, perCommand = 0, unanswered = 0;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        device::CommandChannel channel(sim.link, address);
        co_await channel.getDeviceData(versionCommand);  // opens the device

        auto start = Clock::now();
        for (int i = 0; i < kCommands; ++i) co_await channel.getDeviceData(versionCommand);
        total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        perCommand = total / kCommands - std::chrono::duration<double, std::milli>(kLatency).count();

        mouse->dropNextAnswers(1);
        start = Clock::now();
        co_await channel.getDeviceData(versionCommand);
        unanswered = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      },
      asio::detached);
  io.restart();
  io.run();

  std::printf("commands: %d at %lld ms answer latency\n", kCommands, static_cast<long long>(kLatency.count()));
  std::printf("total: %.1f ms\n", total);
  std::printf("overhead per command beyond the latency: %.3f ms (goal < 0.200)\n", perCommand);
  std::printf("unanswered command: %.1f ms (goal 500 +/- 10)\n", unanswered);
  return 0;
}
