// One message of a page's socket through the RPC table, for a session whose device page is
// open on the simulated mouse. Each input gets a fresh session (a fresh page on the same
// program: store, HID service and mouse stay), so an input's outcome does not depend on the
// inputs before it. The loop runs until the answer is complete and then only the work that is
// ready at that moment, a bounded number of handlers, without waiting for any timer.
#include <boost/asio/co_spawn.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "context/kv_store.h"
#include "server/rpc_methods.h"
#include "server/rpc_router.h"
#include "server/session.h"
#include "sim_fixture.h"
#include "temp_dir.h"

namespace {

namespace asio = boost::asio;
using nlohmann::json;

constexpr int kFollowUpHandlers = 2000;

struct Harness {
  kt::testing::SimFixture sim;
  kt::testing::TempDir dir;
  kt::context::KvStore store{dir / "store.sqlite3"};
  kt::server::ServerContext context{sim.io, sim.link, store};
  kt::server::RpcRouter router;

  Harness() {
    kt::server::addAllMethods(router);
    // Answers inside the write call: no command waits for a timer.
    sim.plug(kt::sim::SimModel::Wired, std::chrono::microseconds(0));
    sim.grantAll();
    // No input may open the device chooser and wait for a user.
    sim.link.registry.setChooser(nullptr);
  }

  // The text of the answer; the loop runs only as far as the dispatch needs.
  std::string dispatch(kt::server::Session& session, std::string text) {
    std::string answer;
    bool done = false;
    asio::co_spawn(sim.io, router.dispatch(session, std::move(text)),
                   [&](std::exception_ptr error, std::string result) {
                     if (error) std::abort();  // dispatch promises to turn every failure into an error answer
                     answer = std::move(result);
                     done = true;
                   });
    sim.io.restart();
    while (!done && sim.io.run_one()) {}
    if (!done) std::abort();
    return answer;
  }

  void followUp() {
    sim.io.restart();
    for (int i = 0; i < kFollowUpHandlers && sim.io.poll_one(); ++i) {}
  }
};

Harness& harness() {
  static Harness* instance = new Harness;  // lives to the process's end, as the core loop does
  return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& h = harness();
  std::vector<std::string> sent;
  auto session =
      std::make_unique<kt::server::Session>(h.context, [&sent](std::string text) { sent.push_back(std::move(text)); });
  const json open = {{"id", 0}, {"method", "frame.open"}, {"params", {{"productName", "KT508WX"}}}};
  if (!json::parse(h.dispatch(*session, open.dump())).contains("result")) std::abort();
  h.followUp();
  if (!session->devicePage() || !session->devicePage()->ctx().state().deviceStatus) std::abort();

  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto answer = h.dispatch(*session, text);
  // Every answer is one JSON object with an id and either a result or an error.
  const auto parsed = json::parse(answer, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("id") || parsed.contains("result") == parsed.contains("error"))
    std::abort();
  h.followUp();

  session->detach();  // as the server does when the socket closes
  session.reset();
  h.followUp();
  return 0;
}
