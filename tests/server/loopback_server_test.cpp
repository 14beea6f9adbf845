// The live server's ordinary work: who gets which file, the socket and its RPC, stopping.
#include <future>

#include "embedded/embedded_files.h"
#include "live_server.h"

namespace kt::server {
namespace {

using nlohmann::json;

// Expected bodies are looked up by the same kind of key the path resolver returns, such as
// "/index.html", so the tests compare whole files without holding copies of their contents.
std::string embedded(const char* key) { return embedded::readFile(key).value(); }

TEST_F(LiveServer, HttpAccessRules) {
  // Browsers share cookies between the ports of one host, so a name that carries the port keeps
  // servers on different ports from overwriting each other's cookie.
  const std::string wrongCookie = "kt508wx_" + std::to_string(server.port()) + "=" + std::string(32, '0');
  struct Case {
    std::string target;
    std::string host;
    std::string cookie;
    http::verb verb;
    unsigned status;
    const char* file;  // served file, or none
  };
  // The rows fix which check wins. A valid token or cookie under a foreign Host still gives 403,
  // so the host is judged whatever else is right; POST gives 405 even with the cookie. A good
  // token gives 303 and no file, and files come only with the cookie. An unknown path such as
  // "/nowhere/at/all" then answers 200 with the home page, not 404.
  const std::vector<Case> cases = {
      {"/", host, "", http::verb::get, 403, nullptr},
      {"/index.html", host, "", http::verb::get, 403, nullptr},
      {"/?token=" + std::string(32, '0'), host, "", http::verb::get, 403, nullptr},
      {"/", host, wrongCookie, http::verb::get, 403, nullptr},
      {"/?token=" + token, "evil.example:" + std::to_string(server.port()), "", http::verb::get, 403, nullptr},
      {"/", "evil.example", cookie, http::verb::get, 403, nullptr},
      {"/", "", cookie, http::verb::get, 400, nullptr},  // HTTP/1.1 requires a Host
      {"/", host, cookie, http::verb::post, 405, nullptr},
      {"/?token=" + token, host, "", http::verb::get, 303, nullptr},
      {"/", "localhost:" + std::to_string(server.port()), cookie, http::verb::get, 200, "/index.html"},
      {"/detail/?productName=KT508WX", host, cookie, http::verb::get, 200, "/detail.html"},
      {"/nowhere/at/all", host, cookie, http::verb::get, 200, "/index.html"},
      {"/assets/app.css", host, cookie, http::verb::get, 200, "/assets/app.css"},
  };
  for (const auto& c : cases) {
    // A failed EXPECT doesn't end the loop, so the trace is what tells which row a failure belongs
    // to.
    SCOPED_TRACE(c.target + " host=" + c.host + " cookie=" + c.cookie);
    auto response = request(c.verb, c.target, c.host, c.cookie);
    EXPECT_EQ(response.result_int(), c.status);
    if (c.file) {
      EXPECT_EQ(response.body(), embedded(c.file));
    } else {
      EXPECT_TRUE(response.body().empty());
      // Looking up an absent header in a Beast message yields an empty string, so this holds when
      // no Content-Type was sent. A refusal or redirect thus carries neither a body nor a type.
      EXPECT_EQ(response[http::field::content_type], "");
    }
  }
}

TEST_F(LiveServer, TokenRequestSetsTheCookieAndRedirectsWithoutTheToken) {
  const std::string localhost = "localhost:" + std::to_string(server.port());
  struct Case {
    std::string target;
    std::string host;
    std::string location;
  };
  const std::vector<Case> cases = {
      {"/?token=" + token, host, "http://" + host + "/"},
      {"/detail/?productName=KT508WX&token=" + token, host, "http://" + host + "/detail/?productName=KT508WX"},
      {"/detail/?token=" + token + "&productName=USB%20DONGLE", localhost,
       "http://" + localhost + "/detail/?productName=USB%20DONGLE"},
      // A path that reads as another host when relative stays on ours.
      {"//evil.example/?token=" + token, host, "http://" + host + "//evil.example/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto first = request(http::verb::get, c.target, c.host, "");
    ASSERT_EQ(first.result_int(), 303u);
    EXPECT_EQ(first[http::field::location], c.location);
    EXPECT_TRUE(first.body().empty());
    std::string setCookie(first[http::field::set_cookie]);
    EXPECT_EQ(setCookie.rfind(cookie + ";", 0), 0u) << setCookie;
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos);
  }
  // The address it sends to opens with the cookie alone.
  auto home = get("/", cookie);
  EXPECT_EQ(home.result_int(), 200u);
  EXPECT_EQ(home.body(), embedded("/index.html"));
  EXPECT_EQ(home[http::field::set_cookie], "");
}

// The type belongs to the file served, not to the target: "/" has no extension, yet it is HTML
// because it resolves to index.html.
TEST_F(LiveServer, ContentTypesFollowTheFile) {
  EXPECT_EQ(get("/", cookie)[http::field::content_type], "text/html; charset=utf-8");
  EXPECT_EQ(get("/assets/index.js", cookie)[http::field::content_type], "text/javascript; charset=utf-8");
  EXPECT_EQ(get("/assets/app.css", cookie)[http::field::content_type], "text/css; charset=utf-8");
}

// Each refused handshake has one thing wrong and the rest right, so no single check can hide the
// lack of another. A refusal reaches the client as a beast::system_error from openSocket.
TEST_F(LiveServer, SocketUpgradeNeedsCookieOwnOriginAndHost) {
  const std::string origin = "http://" + host;
  EXPECT_THROW(openSocket(origin, "", host), beast::system_error);
  // Browsers don't apply the same-origin policy to WebSocket handshakes, so the cookie alone
  // doesn't show that the page asking is ours; the Origin has to be compared as well.
  EXPECT_THROW(openSocket("http://evil.example", cookie, host), beast::system_error);
  EXPECT_THROW(openSocket("", cookie, host), beast::system_error);
  EXPECT_THROW(openSocket(origin, cookie, "evil.example:" + std::to_string(server.port())), beast::system_error);
  const std::string localhost = "localhost:" + std::to_string(server.port());
  // The localhost spelling is accepted with the same cookie when Origin and Host both use it.
  EXPECT_NO_THROW(openSocket("http://" + localhost, cookie, localhost));
}

TEST_F(LiveServer, RpcOverTheSocket) {
  auto ws = openSocket();
  auto devices = exchange(*ws, R"({"id":1,"method":"registry.devices","params":{}})");
  ASSERT_EQ(devices["id"], 1);
  ASSERT_EQ(devices["result"].size(), 1u);
  EXPECT_EQ(devices["result"][0]["productName"], "KT508WX");
  EXPECT_EQ(devices["result"][0]["vendorId"], sim::kWiredVendorId);

  // The codes are the standard JSON-RPC ones: -32700 for text that doesn't parse, -32601 for an
  // unknown method, -32600 for an invalid request. Each comes back as an answer on the open
  // socket.
  EXPECT_EQ(exchange(*ws, "{oops")["error"]["code"], -32700);
  EXPECT_EQ(exchange(*ws, R"({"id":2,"method":"no.such"})")["error"]["code"], -32601);
  EXPECT_EQ(exchange(*ws, R"({"id":3,"method":"registry.devices"})", true)["error"]["code"], -32600);
  // The session survived every bad message.
  EXPECT_EQ(exchange(*ws, R"({"id":4,"method":"registry.devices"})")["id"], 4);
}

TEST_F(LiveServer, MessagesOverOneMebibyteAreRefusedAndTheSessionGoesOn) {
  auto ws = openSocket();
  const std::size_t limit = 1024 * 1024;
  // The limit is inclusive. 1048577 bytes are refused for their size with -32001, and the error
  // text names the limit. 1048576 bytes get as far as the parser, which finds no value among the
  // spaces and gives -32700.
  auto tooLarge = exchange(*ws, std::string(limit + 1, ' '));
  EXPECT_EQ(tooLarge["error"]["code"], -32001);
  EXPECT_NE(tooLarge["error"]["message"].get<std::string>().find("1048576"), std::string::npos);
  // At the limit the message is read and judged on its content.
  EXPECT_EQ(exchange(*ws, std::string(limit, ' '))["error"]["code"], -32700);
  EXPECT_EQ(exchange(*ws, R"({"id":5,"method":"registry.devices"})")["id"], 5);
}

TEST_F(LiveServer, StopClosesOpenSessions) {
  auto ws = openSocket();
  // An answered call proves the session is running before the stop, so the failed read below can't
  // come from a handshake still under way.
  EXPECT_EQ(exchange(*ws, R"({"id":1,"method":"registry.devices"})")["id"], 1);
  server.stop();
  beast::flat_buffer buffer;
  beast::error_code ec;
  // The error_code overload turns the close into a value to check. The read blocks until the
  // server ends the connection.
  ws->read(buffer, ec);
  EXPECT_TRUE(ec) << "the socket should be closed by the server";
  EXPECT_THROW(connect(), boost::system::system_error);
}

// Only the loop touches the server's state, however long the loop is busy: a stop from
// another thread waits for it rather than closing things under a running handler.
TEST_F(LiveServer, StopFromAnotherThreadWaitsForTheBusyLoop) {
  std::promise<void> busy;
  std::promise<void> release;
  auto released = release.get_future();
  asio::post(sim.io, [&] {
    busy.set_value();
    released.wait();
  });
  busy.get_future().wait();
  auto stopping = std::async(std::launch::async, [&] { server.stop(); });
  EXPECT_EQ(stopping.wait_for(std::chrono::seconds(3)), std::future_status::timeout)
      << "stop() acted off the core thread";
  release.set_value();
  stopping.get();
  EXPECT_THROW(connect(), boost::system::system_error);
}

}  // namespace
}  // namespace kt::server
