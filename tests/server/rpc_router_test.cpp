// The method table and the request framing, run against the simulated mouse without sockets.
#include "server/rpc_router.h"

#include <gtest/gtest.h>

#include "context/kv_store.h"
#include "server/rpc_methods.h"
#include "sim_fixture.h"
#include "temp_dir.h"

namespace kt::server {
namespace {

using nlohmann::json;

// Members are built in declaration order and torn down in reverse, so each stands after what it
// uses: the store needs the directory, the context needs the simulator and the store, and the
// session's callback writes into `sent`, which therefore has to outlive the session. Keep that
// order when adding members.
struct RpcFixture : ::testing::Test {
  testing::SimFixture sim;
  testing::TempDir dir;
  context::KvStore store{dir / "store.sqlite3"};
  ServerContext context{sim.io, sim.link, store};
  RpcRouter router;
  std::vector<json> sent;
  Session session{context, [this](std::string text) { sent.push_back(json::parse(text)); }};

  RpcFixture() { addAllMethods(router); }

  // Takes the raw text rather than a JSON value, so a test can send text that no serializer would
  // produce. The dispatch coroutine is run to its end on the simulator's io, and its answer must
  // itself parse as JSON or the test throws.
  json call(const std::string& text) {
    return json::parse(testing::runCoroutine(sim.io, router.dispatch(session, text)));
  }
};

// Each row pairs a broken message with the id and code its answer must carry.
TEST_F(RpcFixture, MalformedMessagesGetErrorAnswers) {
  struct Case {
    const char* text;
    json id;
    int code;
  };
  // The id is echoed as soon as it can be read and is a usable one: `{"id":1}` lacks a method but
  // is still answered under 1. Unparsable text, a value that is no object, a missing id and an
  // object as id are answered under null.
  const Case cases[] = {
      {"not json", nullptr, RpcErrorCode::ParseError},
      {"{\"id\":1,\"method\":", nullptr, RpcErrorCode::ParseError},
      {"", nullptr, RpcErrorCode::ParseError},
      {"[1,2]", nullptr, RpcErrorCode::InvalidRequest},
      {"\"registry.devices\"", nullptr, RpcErrorCode::InvalidRequest},
      {R"({"method":"registry.devices"})", nullptr, RpcErrorCode::InvalidRequest},
      {R"({"id":{},"method":"registry.devices"})", nullptr, RpcErrorCode::InvalidRequest},
      {R"({"id":1})", 1, RpcErrorCode::InvalidRequest},
      {R"({"id":"a","method":7})", "a", RpcErrorCode::InvalidRequest},
      {R"({"id":2,"method":"registry.nothing"})", 2, RpcErrorCode::MethodNotFound},
      {R"({"id":3,"method":"registry.devices","params":5})", 3, RpcErrorCode::InvalidParams},
      {R"({"id":4,"method":"shell.update_tray_language","params":{}})", 4, RpcErrorCode::InvalidParams},
      {R"({"id":5,"method":"shell.update_tray_language","params":{"lang":7}})", 5, RpcErrorCode::InvalidParams},
      {R"({"id":6,"method":"shell.update_tray_language","params":["en"]})", 6, RpcErrorCode::InvalidParams},
  };
  // One session serves all the rows, so a bad message that damaged it would also show in the rows
  // after it.
  for (const auto& c : cases) {
    auto answer = call(c.text);
    EXPECT_EQ(answer["id"], c.id) << c.text;
    EXPECT_EQ(answer["error"]["code"], c.code) << c.text;
    EXPECT_TRUE(answer["error"]["message"].is_string()) << c.text;
    EXPECT_FALSE(answer.contains("result")) << c.text;
  }
  // The session still answers afterwards.
  EXPECT_TRUE(call(R"({"id":9,"method":"registry.devices"})")["result"].is_array());
}

// Bytes after the JSON value, a NUL among them, make the message unreadable as a whole.
TEST_F(RpcFixture, AnythingAfterTheValueIsRefused) {
  using namespace std::string_literals;
  // The strings are built as std::string, because a plain C string would end at the NUL and the
  // bytes after it would never reach the router.
  for (const auto& text :
       {R"({"id":1,"method":"registry.devices"})"s + '\0' + "garbage",
        R"({"id":1,"method":"registry.devices"})"s + '\0', R"({"id":1,"method":"registry.devices"} {})"s}) {
    auto answer = call(text);
    // Dumping the text as JSON escapes the NUL, so a failure message shows the whole input.
    EXPECT_EQ(answer["error"]["code"], RpcErrorCode::ParseError) << json(text).dump();
    EXPECT_FALSE(answer.contains("result"));
  }
}

// Params nested far deeper than anything the methods take are refused before any method reads
// them (the conversions of params recurse per level: 400,000 levels, 800 KB, overflow the
// stack); the session goes on.
TEST_F(RpcFixture, DeepParamsAreRefusedBeforeTheMethodRuns) {
  // nested(2) gives `[[]]`: arrays only, valid JSON at whatever depth is asked for.
  auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  const std::pair<const char*, const char*> methods[] = {
      {"api.setMouseConfigData", "config"}, {"api.setMacro", "macros"}, {"api.setMouseKeys", "keys"}};
  // Methods that take different params are tried, since the depth limit has to hold ahead of each
  // method's own reading.
  for (const auto& [method, param] : methods) {
    // The message's object and its params take two of the 64 levels.
    for (std::size_t levels : {std::size_t{400000}, std::size_t{63}, std::size_t{62}}) {
      auto text =
          std::string(R"({"id":7,"method":")") + method + R"(","params":{")" + param + "\":" + nested(levels) + "}}";
      auto answer = call(text);
      EXPECT_EQ(answer["id"], 7) << method;
      EXPECT_EQ(answer["error"]["code"], RpcErrorCode::InvalidParams) << method << " " << levels;
      // The code is InvalidParams on both sides of the limit, so only the message tells who
      // refused. 63 levels and the two around them make 65, over 64, and the limit must be named;
      // 62 make exactly 64, and it must not be.
      const auto message = answer["error"]["message"].get<std::string>();
      // Within the limit the method reads the params and refuses them itself.
      EXPECT_EQ(message.find("at most 64 levels") != std::string::npos, levels + 2 > 64) << method << ": " << message;
    }
  }
  // A deep message is read only for its top level: its id and method are found wherever they
  // stand, and an unknown method is still named as such.
  for (const auto& [method, code] : {std::pair{"api.setMouseKeys", RpcErrorCode::InvalidParams},
                                     std::pair{"api.noSuchMethod", RpcErrorCode::MethodNotFound}}) {
    // Params come first here, so the method and the id are found only by getting past 400,000
    // levels. The string id "after" shows that it was read from behind them.
    auto answer = call(R"({"params":{"keys":)" + nested(400000) + R"(},"method":")" + method + R"(","id":"after"})");
    EXPECT_EQ(answer["id"], "after") << method;
    EXPECT_EQ(answer["error"]["code"], code) << method;
  }
  EXPECT_TRUE(call(R"({"id":9,"method":"registry.devices"})")["result"].is_array());
}

// A mouse that is plugged in but not granted gives an empty list, not an error and not an entry.
TEST_F(RpcFixture, RegistryDevicesListsOnlyGrantedMiceWithoutAsking) {
  sim.plug();
  auto before = call(R"({"id":1,"method":"registry.devices","params":{}})");
  EXPECT_EQ(before, json::parse(R"({"id":1,"result":[]})"));

  // The same request after the grant lists the mouse, so the grant alone made the difference.
  auto granted = sim.grantAll();
  ASSERT_EQ(granted.size(), 1u);
  auto after = call(R"({"id":"x","method":"registry.devices"})");
  ASSERT_EQ(after["result"].size(), 1u);
  auto entry = after["result"][0];
  EXPECT_EQ(entry["vendorId"], sim::kWiredVendorId);
  EXPECT_EQ(entry["productId"], sim::kSimProductId);
  EXPECT_EQ(entry["productName"], "KT508WX");
  EXPECT_EQ(entry["address"], granted[0].address);
  EXPECT_EQ(after["id"], "x");
}

// The handler gets the command without its "shell." prefix, and the params as they were sent.
TEST_F(RpcFixture, UpdateTrayLanguageReachesTheShell) {
  std::vector<std::pair<std::string, json>> calls;
  context.setShellCommandHandler([&](const std::string& name, const json& args) { calls.emplace_back(name, args); });
  auto answer = call(R"({"id":1,"method":"shell.update_tray_language","params":{"lang":"en_US"}})");
  EXPECT_EQ(answer, json::parse(R"({"id":1,"result":null})"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "update_tray_language");
  EXPECT_EQ(calls[0].second, json::parse(R"({"lang":"en_US"})"));

  // The handler is still set, so the count staying at 1 shows that the missing argument was caught
  // before the shell was called.
  call(R"({"id":2,"method":"shell.update_tray_language","params":{}})");
  EXPECT_EQ(calls.size(), 1u) << "a call without lang must not reach the shell";
}

// Two cases must both answer null: no handler set at all, and a handler that throws. The first
// call has to come before setShellCommandHandler, or it would not test the missing one.
TEST_F(RpcFixture, UpdateTrayLanguageNeverFailsOnceTheArgumentIsRead) {
  auto withoutShell = call(R"({"id":1,"method":"shell.update_tray_language","params":{"lang":"zh_CN"}})");
  EXPECT_EQ(withoutShell, json::parse(R"({"id":1,"result":null})"));
  context.setShellCommandHandler([](const std::string&, const json&) { throw std::runtime_error("no tray"); });
  auto failingShell = call(R"({"id":2,"method":"shell.update_tray_language","params":{"lang":"en"}})");
  EXPECT_EQ(failingShell, json::parse(R"({"id":2,"result":null})"));
}

TEST_F(RpcFixture, SessionForwardsHotPlugEventsUntilDetached) {
  auto mouse = sim.plug();
  sim.grantAll();
  // Plugging and granting may already have sent events; clearing here lets the counts below start
  // from the unplugging.
  sent.clear();
  sim.unplug(mouse);
  ASSERT_TRUE(sim.drain());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["event"], "hid.disconnect");
  EXPECT_EQ(sent[0]["data"]["productName"], "KT508WX");

  // The mouse plugged in again is announced without a second grantAll.
  auto again = sim.plug();
  ASSERT_TRUE(sim.drain());
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["event"], "hid.connect");

  // After detach the unplugging still happens and the queue is still drained, but the count stays
  // at 2.
  session.detach();
  sim.unplug(again);
  ASSERT_TRUE(sim.drain());
  EXPECT_EQ(sent.size(), 2u);
}

}  // namespace
}  // namespace kt::server
