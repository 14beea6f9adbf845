// Two waits a user feels before a device page shows its data, against their floors:
// - the connect sequence's wire time against the simulated mouse at 1 ms answer latency, beside
//   as many bare 1 ms timer waits as it sent commands (the answers' own floor);
// - the store's write (SQLite, WAL, synchronous=FULL) of a profile-sized value, p50 and p99 of
//   200 writes, beside writing and syncing the same bytes to a plain file (the disk's floor).
// Prints one JSON line per figure after the text.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <cstdio>

#include "context/device_context.h"
#include "bench_timing.h"
#include "sim_fixture.h"
#include "temp_dir.h"

namespace asio = boost::asio;
using namespace kt;
using bench::Clock;
using bench::ms;

namespace {

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())))];
}

}  // namespace

int main() {
  constexpr auto kLatency = std::chrono::milliseconds(1);
  constexpr int kRounds = 5;
  bench::keepTimerSlackOut();

  testing::SimFixture sim;
  testing::TempDir dir;
  context::KvStore kv{dir / "store.sqlite3"};
  i18n::Translator translator{"en_US"};
  auto mouse = sim.plug(sim::SimModel::Wired, kLatency);
  sim.grantAll();

  double connectBest = 1e9, floorBest = 1e9;
  std::size_t commands = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto ctx = context::DeviceContext::create(sim.link, kv, translator);
    mouse->clearWireLog();
    const auto start = Clock::now();
    const bool connected = testing::runCoroutine(sim.io, ctx->connectMouse({{0xFF01, 0x10}}, "KT508WX"));
    const double took = ms(Clock::now() - start);
    if (!connected) {
      std::fprintf(stderr, "the simulated mouse did not connect\n");
      return 1;
    }
    connectBest = std::min(connectBest, took);
    commands = mouse->wireLog().size();
    ctx->disconnectMouse();
    sim.drain();

    const double timers = testing::runCoroutine(sim.io, [&]() -> asio::awaitable<double> {
      const auto begin = Clock::now();
      for (std::size_t i = 0; i < commands; ++i) {
        asio::steady_timer timer(sim.io, kLatency);
        co_await timer.async_wait(asio::use_awaitable);
      }
      co_return ms(Clock::now() - begin);
    }());
    floorBest = std::min(floorBest, timers);
  }

  // A stored profile is about 2 KB of JSON.
  const std::string value(2048, 'p');
  std::vector<double> writes, syncs;
  for (int i = 0; i < 200; ++i) {
    auto start = Clock::now();
    kv.set("bench.profile", value + std::to_string(i));
    writes.push_back(ms(Clock::now() - start));

    start = Clock::now();
    const int fd = ::open((dir / "plain").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool ok =
        fd >= 0 && ::write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size()) && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) return 1;
    syncs.push_back(ms(Clock::now() - start));
  }

  std::printf(
      "connect sequence at 1 ms answer latency, best of %d: %zu commands, %.1f ms; %zu bare timer waits %.1f ms, "
      "ratio %.3f\n",
      kRounds, commands, connectBest, commands, floorBest, connectBest / floorBest);
  std::printf(
      "store write of 2 KB, 200 writes: p50 %.2f ms, p99 %.2f ms; plain file write+fsync p50 %.2f ms, p99 %.2f ms\n",
      quantile(writes, 0.5), quantile(writes, 0.99), quantile(syncs, 0.5), quantile(syncs, 0.99));
  std::printf(
      "{\"connect_ms\": %.2f, \"connect_floor_ms\": %.2f, \"connect_commands\": %zu, \"store_p50_ms\": %.3f, "
      "\"store_p99_ms\": %.3f, \"fsync_p50_ms\": %.3f, \"fsync_p99_ms\": %.3f}\n",
      connectBest, floorBest, commands, quantile(writes, 0.5), quantile(writes, 0.99), quantile(syncs, 0.5),
      quantile(syncs, 0.99));
  return 0;
}
