// A live server on its own core thread, driven over loopback by a plain client as a browser
// (or an intruder) would.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <optional>
#include <string>
#include <thread>

#include "context/kv_store.h"
#include "server/loopback_server.h"
#include "sim_fixture.h"
#include "ws_client.h"
#include "temp_dir.h"

namespace kt::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

using Response = http::response<http::string_body>;
using Socket = RpcSocket;

// Fixture that runs the simulated device and the server on the core thread, while the test's own
// thread plays the client. The server holds on to sim and store, so they are declared before it
// and outlive it.
struct LiveServer : ::testing::Test {
  kt::testing::SimFixture sim;
  kt::testing::TempDir dir;
  context::KvStore store{dir / "store.sqlite3"};
  LoopbackServer server;
  std::string token;
  std::string cookie;
  std::string host;
  asio::io_context clientIo;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::thread core;

  explicit LiveServer(ServerOptions options = {}) : server(sim.io, sim.link, store, options) {
    sim.plug();
    sim.grantAll();
    // The URL, the port and the cookie name built from it are read only after start(), before the
    // core thread exists.
    server.start();
    auto url = server.startUrl();
    // 6 is the length of "token=". Everything after it is taken, so the token has to be the last
    // parameter of the URL.
    token = url.substr(url.find("token=") + 6);
    host = "127.0.0.1:" + std::to_string(server.port());
    cookie = "kt508wx_" + std::to_string(server.port()) + "=" + token;
    // Without this guard run() would return as soon as no handler was pending, and later requests
    // would find no thread to serve them.
    work.emplace(sim.io.get_executor());
    // Clears the stopped state that an earlier run may have left; with it set, run() would return
    // at once.
    sim.io.restart();
    core = std::thread([this] { sim.io.run(); });
  }

  ~LiveServer() override {
    server.stop();  // from another thread than the core's, as the desktop shell may
    work.reset();
    // Ends run() even if handlers are still waiting. The join must follow before the members go,
    // because the core thread uses them and destroying a joinable std::thread terminates the
    // process.
    sim.io.stop();
    core.join();
  }

  // Connects with a blocking call, so clientIo needs no run() for it.
  tcp::socket connect() {
    tcp::socket socket(clientIo);
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()));
    return socket;
  }

  // An empty hostHeader or cookieHeader leaves that header out altogether, which lets a test send
  // a request without it.
  Response request(http::verb verb, const std::string& target, const std::string& hostHeader,
                   const std::string& cookieHeader) {
    auto socket = connect();
    http::request<http::string_body> req(verb, target, 11);
    if (!hostHeader.empty()) req.set(http::field::host, hostHeader);
    if (!cookieHeader.empty()) req.set(http::field::cookie, cookieHeader);
    // Each request has its own connection, so the server is asked to close it after answering.
    req.keep_alive(false);
    http::write(socket, req);
    return readResponse(socket);
  }
  Response get(const std::string& target, const std::string& cookieHeader) {
    return request(http::verb::get, target, host, cookieHeader);
  }

  // Sends bytes exactly as given (header fields a well-behaved client would not write).
  Response rawRequest(const std::string& text) {
    // The text must be something the server answers, since reading the response blocks until it is
    // complete.
    auto socket = connect();
    asio::write(socket, asio::buffer(text));
    return readResponse(socket);
  }

  static Response readResponse(tcp::socket& socket) {
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    http::read(socket, buffer, parser);
    return parser.release();
  }

  // Throws beast::system_error when the server refuses the upgrade; `answer` receives the
  // server's answer to the upgrade either way.
  std::unique_ptr<Socket> openSocket(const std::string& origin, const std::string& cookieHeader,
                                     const std::string& hostHeader, const std::string& target = "/rpc",
                                     websocket::response_type* answer = nullptr) {
    // Every socket gets a fresh connection, so a refused upgrade does not affect a later one.
    return openRpcSocket(connect(), origin, cookieHeader, hostHeader, target, answer);
  }
  std::unique_ptr<Socket> openSocket() { return openSocket("http://" + host, cookie, host); }

  static nlohmann::json exchange(Socket& ws, const std::string& text, bool binary = false) {
    return rpcExchange(ws, text, binary);
  }
};

}  // namespace kt::server
