// The time from a focus change to the profile's last frame answered, against the simulated
// mouse at 1 ms answer latency: the debounce (300 ms, the rule) and what follows it, which
// has a goal of at most 300 ms. With no device page open the follower connects a page of its
// own (the connect sequence's reads) before the panel's switch; its floor is as many bare
// 1 ms timer waits as frames went out. Prints one JSON line after the text.
#include <algorithm>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdio>

#include "bench_timing.h"
#include "context/app_rules.h"
#include "context/device_context.h"
#include "context/mouse_news.h"
#include "sim_fixture.h"
#include "temp_dir.h"
#include "views/focus_follower.h"
#include "views/mouse_watch.h"

namespace asio = boost::asio;
using namespace kt;
using bench::Clock;
using bench::ms;

int main() {
  constexpr auto kLatency = std::chrono::milliseconds(1);
  constexpr int kRounds = 10;
  bench::keepTimerSlackOut();

  testing::SimFixture sim;
  testing::TempDir dir;
  context::KvStore kv{dir / "store.sqlite3"};
  i18n::Translator translator{"en_US"};
  auto mouse = sim.plug(sim::SimModel::Wired, kLatency);
  sim.grantAll();
  {
    // The stored list: the onboard configuration and "Game", which follows "game".
    auto ctx = context::DeviceContext::create(sim.link, kv, translator);
    if (!testing::runCoroutine(sim.io, ctx->connectMouse({{0xFF01, 0x10}}, "KT508WX"))) {
      std::fprintf(stderr, "the simulated mouse did not connect\n");
      return 1;
    }
    ctx->profile().createProfile("Game", 0);
    ctx->disconnectMouse();
    sim.drain();
    context::AppRules(kv).add("KT508WX", "Game", "game");
  }
  views::MouseWatch watch(sim.io, sim.link);
  watch.start();
  sim.drain();
  views::FocusFollower follower(sim.io, sim.link, kv, watch);
  int switches = 0;
  const int news = context::listenToMouseNews([&](const context::MouseNews& n) { switches += n.event == "profile"; });

  std::vector<double> after;
  std::size_t frames = 0;
  for (int round = 0; round < kRounds; ++round) {
    mouse->clearWireLog();
    const int before = switches;
    const auto start = Clock::now();
    follower.focusChanged({round % 2 == 0 ? "game" : "editor"});
    // Done once the mouse answered the switch's last frame (the panel tells it then).
    if (!sim.runUntil([&] { return switches > before && sim.link.idle(); }, std::chrono::seconds(5))) {
      std::fprintf(stderr, "round %d: no switch\n", round);
      return 1;
    }
    after.push_back(ms(Clock::now() - start) - ms(views::FocusFollower::kDebounce));
    frames = mouse->wireLog().size();
  }
  const double timers = testing::runCoroutine(sim.io, [&]() -> asio::awaitable<double> {
    const auto begin = Clock::now();
    for (std::size_t i = 0; i < frames; ++i) {
      asio::steady_timer timer(sim.io, kLatency);
      co_await timer.async_wait(asio::use_awaitable);
    }
    co_return ms(Clock::now() - begin);
  }());
  context::stopListeningToMouseNews(news);
  std::sort(after.begin(), after.end());
  const double median = after[after.size() / 2], worst = after.back();
  std::printf(
      "focus change to the last frame answered, after the %lld ms debounce (%zu frames, no page open):\n"
      "  median %.1f ms, worst %.1f ms of %d switches (goal <= 300 ms); floor %.1f ms (%zu timer waits)\n",
      static_cast<long long>(views::FocusFollower::kDebounce.count()), frames, median, worst, kRounds, timers, frames);
  std::printf(
      "{\"after_debounce_median_ms\": %.1f, \"after_debounce_worst_ms\": %.1f, \"frames\": %zu, \"floor_ms\": %.1f}\n",
      median, worst, frames, timers);
  return worst <= 300 ? 0 : 1;
}
