// A session of the server's RPC table over the simulated mouse, without sockets: calls
// answer directly, and what the page would receive is kept in `sent`.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "context/kv_store.h"
#include "server/rpc_methods.h"
#include "server/session.h"
#include "sim_fixture.h"
#include "temp_dir.h"

namespace kt::server::testing {

using namespace std::chrono_literals;
using nlohmann::json;

struct SessionFixture : ::testing::Test {
  kt::testing::SimFixture sim;
  kt::testing::TempDir dir;
  context::KvStore store{dir / "store.sqlite3"};
  ServerContext context{sim.io, sim.link, store};
  RpcRouter router;
  std::vector<json> sent;
  std::unique_ptr<Session> session =
      std::make_unique<Session>(context, [this](std::string text) { sent.push_back(json::parse(text)); });
  int nextId = 1;

  // Another page of the same program.
  std::unique_ptr<Session> open(std::vector<json>& into) {
    return std::make_unique<Session>(context, [&into](std::string text) { into.push_back(json::parse(text)); });
  }

  SessionFixture() {
    addAllMethods(router);
    sim.link.registry.setChooser(nullptr);
  }

  // The user granting every mouse plugged in now (as the command line does).
  std::vector<device::HidDeviceEntry> grantAll() {
    sim.link.registry.setChooser(kt::testing::chooseAll);
    auto entries = sim.grantAll();
    sim.link.registry.setChooser(nullptr);
    return entries;
  }

  json call(Session& on, const std::string& method, json params = json::object()) {
    json request = {{"id", nextId++}, {"method", method}, {"params", std::move(params)}};
    return json::parse(kt::testing::runCoroutine(sim.io, router.dispatch(on, request.dump())));
  }
  json call(const std::string& method, json params = json::object()) {
    return call(*session, method, std::move(params));
  }
  // An answer without error whose result is null.
  static bool answeredNull(const json& answer) {
    return answer.contains("result") && answer["result"].is_null() && !answer.contains("error");
  }
  std::vector<json> events(const std::string& name) const {
    std::vector<json> out;
    for (const auto& m : sent)
      if (m.value("event", "") == name) out.push_back(m["data"]);
    return out;
  }
  void connectedPage() {
    sim.plug();
    grantAll();
    ASSERT_TRUE(call("frame.open", {{"productName", "KT508WX"}}).contains("result"));
    ASSERT_TRUE(sim.drain());
    ASSERT_TRUE(session->devicePage()->ctx().state().deviceStatus);
  }
};

}  // namespace kt::server::testing
