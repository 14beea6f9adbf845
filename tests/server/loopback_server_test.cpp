// A live server on its own core thread, driven over loopback by a plain client as a browser
// (or an intruder) would.
#include "server/loopback_server.h"

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <thread>

#include "context/kv_store.h"
#include "embedded/embedded_files.h"
#include "sim_fixture.h"
#include "temp_dir.h"

namespace kt::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;

using Response = http::response<http::string_body>;
using Socket = websocket::stream<tcp::socket>;

struct LiveServer : ::testing::Test {
  testing::SimFixture sim;
  testing::TempDir dir;
  context::KvStore store{dir / "store.sqlite3"};
  LoopbackServer server{sim.io, sim.link, store, ServerOptions{}};
  std::string token;
  std::string cookie;
  std::string host;
  asio::io_context clientIo;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::thread core;

  LiveServer() {
    sim.plug();
    sim.grantAll();
    server.start();
    auto url = server.startUrl();
    token = url.substr(url.find("token=") + 6);
    host = "127.0.0.1:" + std::to_string(server.port());
    cookie = "kt508wx_" + std::to_string(server.port()) + "=" + token;
    work.emplace(sim.io.get_executor());
    sim.io.restart();
    core = std::thread([this] { sim.io.run(); });
  }

  ~LiveServer() override {
    server.stop();  // from another thread than the core's, as the desktop shell may
    work.reset();
    sim.io.stop();
    core.join();
  }

  tcp::socket connect() {
    tcp::socket socket(clientIo);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()));
    return socket;
  }

  Response request(http::verb verb, const std::string& target, const std::string& hostHeader, const std::string& cookieHeader) {
    auto socket = connect();
    http::request<http::string_body> req(verb, target, 11);
    if (!hostHeader.empty()) req.set(http::field::host, hostHeader);
    if (!cookieHeader.empty()) req.set(http::field::cookie, cookieHeader);
    req.keep_alive(false);
    http::write(socket, req);
    beast::flat_buffer buffer;
    Response response;
    http::read(socket, buffer, response);
    return response;
  }
  Response get(const std::string& target, const std::string& cookieHeader) { return request(http::verb::get, target, host, cookieHeader); }

  // Throws beast::system_error when the server refuses the upgrade.
  std::unique_ptr<Socket> openSocket(const std::string& origin, const std::string& cookieHeader, const std::string& hostHeader) {
    auto ws = std::make_unique<Socket>(connect());
    ws->set_option(websocket::stream_base::decorator([&](websocket::request_type& req) {
      if (!origin.empty()) req.set(http::field::origin, origin);
      if (!cookieHeader.empty()) req.set(http::field::cookie, cookieHeader);
    }));
    ws->handshake(hostHeader, "/rpc");
    return ws;
  }
  std::unique_ptr<Socket> openSocket() { return openSocket("http://" + host, cookie, host); }

  static json exchange(Socket& ws, const std::string& text, bool binary = false) {
    ws.binary(binary);
    ws.write(asio::buffer(text));
    beast::flat_buffer buffer;
    ws.read(buffer);
    return json::parse(beast::buffers_to_string(buffer.data()));
  }
};

std::string embedded(const char* key) { return embedded::readFile(key).value(); }

TEST_F(LiveServer, HttpAccessRules) {
  const std::string wrongCookie = "kt508wx_" + std::to_string(server.port()) + "=" + std::string(32, '0');
  struct Case {
    std::string target;
    std::string host;
    std::string cookie;
    http::verb verb;
    unsigned status;
    const char* file;  // served file, or none
  };
  const std::vector<Case> cases = {
      {"/", host, "", http::verb::get, 403, nullptr},
      {"/index.html", host, "", http::verb::get, 403, nullptr},
      {"/?token=" + std::string(32, '0'), host, "", http::verb::get, 403, nullptr},
      {"/", host, wrongCookie, http::verb::get, 403, nullptr},
      {"/?token=" + token, "evil.example:" + std::to_string(server.port()), "", http::verb::get, 403, nullptr},
      {"/", "evil.example", cookie, http::verb::get, 403, nullptr},
      {"/", "", cookie, http::verb::get, 403, nullptr},
      {"/", host, cookie, http::verb::post, 405, nullptr},
      {"/?token=" + token, host, "", http::verb::get, 200, "/index.html"},
      {"/", "localhost:" + std::to_string(server.port()), cookie, http::verb::get, 200, "/index.html"},
      {"/detail/?productName=KT508WX", host, cookie, http::verb::get, 200, "/detail.html"},
      {"/nowhere/at/all", host, cookie, http::verb::get, 200, "/index.html"},
      {"/assets/app.css", host, cookie, http::verb::get, 200, "/assets/app.css"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " host=" + c.host + " cookie=" + c.cookie);
    auto response = request(c.verb, c.target, c.host, c.cookie);
    EXPECT_EQ(response.result_int(), c.status);
    if (c.file) {
      EXPECT_EQ(response.body(), embedded(c.file));
    } else {
      EXPECT_TRUE(response.body().empty());
      EXPECT_EQ(response[http::field::content_type], "");
    }
  }
}

TEST_F(LiveServer, TokenRequestSetsTheCookieAndTypesFollowTheFile) {
  auto first = get("/?token=" + token, "");
  ASSERT_EQ(first.result_int(), 200u);
  std::string setCookie(first[http::field::set_cookie]);
  EXPECT_EQ(setCookie.rfind(cookie + ";", 0), 0u) << setCookie;
  EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos);
  EXPECT_EQ(first[http::field::content_type], "text/html; charset=utf-8");

  auto later = get("/assets/index.js", cookie);
  EXPECT_EQ(later[http::field::set_cookie], "");
  EXPECT_EQ(later[http::field::content_type], "text/javascript; charset=utf-8");
  EXPECT_EQ(get("/assets/app.css", cookie)[http::field::content_type], "text/css; charset=utf-8");
}

TEST_F(LiveServer, SocketUpgradeNeedsCookieOwnOriginAndHost) {
  const std::string origin = "http://" + host;
  EXPECT_THROW(openSocket(origin, "", host), beast::system_error);
  EXPECT_THROW(openSocket("http://evil.example", cookie, host), beast::system_error);
  EXPECT_THROW(openSocket("", cookie, host), beast::system_error);
  EXPECT_THROW(openSocket(origin, cookie, "evil.example:" + std::to_string(server.port())), beast::system_error);
  const std::string localhost = "localhost:" + std::to_string(server.port());
  EXPECT_NO_THROW(openSocket("http://" + localhost, cookie, localhost));
}

TEST_F(LiveServer, RpcOverTheSocket) {
  auto ws = openSocket();
  auto devices = exchange(*ws, R"({"id":1,"method":"registry.devices","params":{}})");
  ASSERT_EQ(devices["id"], 1);
  ASSERT_EQ(devices["result"].size(), 1u);
  EXPECT_EQ(devices["result"][0]["productName"], "KT508WX");
  EXPECT_EQ(devices["result"][0]["vendorId"], sim::kWiredVendorId);

  EXPECT_EQ(exchange(*ws, "{oops")["error"]["code"], -32700);
  EXPECT_EQ(exchange(*ws, R"({"id":2,"method":"no.such"})")["error"]["code"], -32601);
  EXPECT_EQ(exchange(*ws, R"({"id":3,"method":"registry.devices"})", true)["error"]["code"], -32600);
  // The session survived every bad message.
  EXPECT_EQ(exchange(*ws, R"({"id":4,"method":"registry.devices"})")["id"], 4);
}

TEST_F(LiveServer, MessagesOverOneMebibyteAreRefusedAndTheSessionGoesOn) {
  auto ws = openSocket();
  const std::size_t limit = 1024 * 1024;
  auto tooLarge = exchange(*ws, std::string(limit + 1, ' '));
  EXPECT_EQ(tooLarge["error"]["code"], -32001);
  EXPECT_NE(tooLarge["error"]["message"].get<std::string>().find("1048576"), std::string::npos);
  // At the limit the message is read and judged on its content.
  EXPECT_EQ(exchange(*ws, std::string(limit, ' '))["error"]["code"], -32700);
  EXPECT_EQ(exchange(*ws, R"({"id":5,"method":"registry.devices"})")["id"], 5);
}

TEST_F(LiveServer, StopClosesOpenSessions) {
  auto ws = openSocket();
  EXPECT_EQ(exchange(*ws, R"({"id":1,"method":"registry.devices"})")["id"], 1);
  server.stop();
  beast::flat_buffer buffer;
  beast::error_code ec;
  ws->read(buffer, ec);
  EXPECT_TRUE(ec) << "the socket should be closed by the server";
  EXPECT_THROW(connect(), boost::system::system_error);
}

}  // namespace
}  // namespace kt::server
