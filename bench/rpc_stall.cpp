// How long the largest allowed requests of the heaviest methods keep the core loop from
// serving another page. One page sends each request; a second page asks for its state over
// and over meanwhile, and the longest wait for one of its answers is the loop's stall. The
// floor is 50 ms per request.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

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

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Bench {
  testing::SimFixture sim;
  testing::TempDir dir;
  context::KvStore store{dir / "store.sqlite3"};
  server::ServerContext context{sim.io, sim.link, store};
  server::RpcRouter router;
  server::Session page{context, [](std::string) {}};
  server::Session other{context, [](std::string) {}};
  int nextId = 1;

  Bench() {
    server::addAllMethods(router);
    sim.link.registry.setChooser(testing::chooseAll);
    sim.plug();
    sim.grantAll();
  }

  json call(server::Session& on, const std::string& method, json params = json::object()) {
    json request = {{"id", nextId++}, {"method", method}, {"params", std::move(params)}};
    return json::parse(testing::runCoroutine(sim.io, router.dispatch(on, request.dump())));
  }

  // Runs `text` on the page while the other page asks for its state, one request after the
  // other; the longest time between two of the other page's answers. The other page's loop
  // ends with the first answer after the request's, so a request that holds the loop for a
  // whole turn is counted in its own case, and the loop is gone before the next case starts.
  double stall(const std::string& text) {
    bool done = false;
    bool finished = false;
    int answered = 0;
    Clock::duration longest{};
    asio::co_spawn(
        sim.io,
        [&]() -> asio::awaitable<void> {
          auto last = Clock::now();
          for (;;) {
            auto answer = co_await router.dispatch(other, R"({"id":1,"method":"registry.devices"})");
            (void)answer;
            ++answered;
            const auto now = Clock::now();
            longest = std::max(longest, now - last);
            last = now;
            if (done) break;
            co_await asio::post(sim.io, asio::use_awaitable);
          }
          finished = true;
        },
        asio::detached);
    // The heavy request starts once the other page is being served.
    sim.runUntil([&] { return answered > 10; });
    asio::co_spawn(
        sim.io,
        [&]() -> asio::awaitable<void> {
          auto answer = co_await router.dispatch(page, text);
          (void)answer;
          done = true;
        },
        asio::detached);
    sim.runUntil([&] { return finished; }, std::chrono::minutes(5));
    if (!finished) {
      std::fprintf(stderr, "the request or the other page's loop did not end\n");
      std::exit(2);
    }
    return ms(longest);
  }
};

json request(const std::string& method, json params) {
  return {{"id", 1}, {"method", method}, {"params", std::move(params)}};
}

json recordBurst(int first) {
  json inputs = json::array();
  for (int i = 0; i < 4096; ++i)
    inputs.push_back({{"kind", "key"},
                      {"down", i % 2 == 0},
                      {"repeat", false},
                      {"code", "KeyA"},
                      {"key", "a"},
                      {"time", first + i}});
  return {{"inputs", inputs}};
}

// A library that fills the macro memory: one macro of 1007 key events.
json fullLibrary() {
  json actions = json::array();
  for (int i = 0; i < 1007; ++i)
    actions.push_back({{"type", 1}, {"webCode", "KeyA"}, {"action", i % 2 ? "keyup" : "keydown"}});
  return json::array({{{"name", "full"}, {"type", 0}, {"actions", actions}}});
}

}  // namespace

int main() {
  Bench bench;
  bench.call(bench.page, "frame.open", {{"productName", "KT508WX"}});
  bench.sim.runUntil([&] { return bench.page.devicePage() && bench.page.devicePage()->ctx().state().deviceStatus; });
  bench.call(bench.page, "macroLibrary.openCreate");
  bench.call(bench.page, "macroLibrary.nameMacro", {{"name", "Burst"}});
  bench.call(bench.page, "macroLibrary.chooseMode", {{"mode", 2}});
  bench.call(bench.page, "macroEditor.startRecording", {{"time", 0}});

  struct Case {
    const char* what;
    std::string text;
  };
  const std::string deep = std::string(500000, '[') + std::string(500000, ']');
  const Case cases[] = {
      {"macroEditor.record, 4096 inputs", request("macroEditor.record", recordBurst(0)).dump()},
      {"macroEditor.record, 4096 more inputs", request("macroEditor.record", recordBurst(5000)).dump()},
      {"api.setMacro, a full library", request("api.setMacro", {{"macros", fullLibrary()}}).dump()},
      {"api.setMouseKeys, params 500,000 levels deep",
       R"({"id":1,"method":"api.setMouseKeys","params":{"keys":)" + deep + "}}"},
      {"keys.dropOnCallout, 4 KiB of text",
       request("keys.dropOnCallout", {{"position", 1}, {"data", std::string(4096, '[')}}).dump()},
      {"profile.importProfile, 1 MiB in one part",
       request("profile.importProfile",
               {{"size", 1 << 20}, {"text", std::string((1 << 20) - 16, ' ') + "{}"}, {"first", true}, {"final", true}})
           .dump()},
  };
  std::printf("%-48s %10s %10s\n", "request", "stall ms", "floor ms");
  bool within = true;
  for (const auto& c : cases) {
    const double stall = bench.stall(c.text);
    within = within && stall <= kFloorMs;
    std::printf("%-48s %10.1f %10.0f%s\n", c.what, stall, kFloorMs, stall <= kFloorMs ? "" : "  over");
  }
  return within ? 0 : 1;
}
