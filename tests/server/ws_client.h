// A plain WebSocket client of the loopback server's RPC socket, as a page opens it. Used by the
// server's tests and by the tests that drive a running kt508wx program.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace kt::server {

using RpcSocket = boost::beast::websocket::stream<boost::asio::ip::tcp::socket>;

// Upgrades a connected socket. Throws beast::system_error when the server refuses the
// upgrade; `answer` receives the server's answer to the upgrade either way.
inline std::unique_ptr<RpcSocket> openRpcSocket(boost::asio::ip::tcp::socket connected, const std::string& origin,
                                                const std::string& cookieHeader, const std::string& hostHeader,
                                                const std::string& target = "/rpc",
                                                boost::beast::websocket::response_type* answer = nullptr) {
  namespace http = boost::beast::http;
  namespace websocket = boost::beast::websocket;
  auto ws = std::make_unique<RpcSocket>(std::move(connected));
  ws->set_option(websocket::stream_base::decorator([&](websocket::request_type& req) {
    if (!origin.empty()) req.set(http::field::origin, origin);
    if (!cookieHeader.empty()) req.set(http::field::cookie, cookieHeader);
  }));
  websocket::response_type ignored;
  ws->handshake(answer ? *answer : ignored, hostHeader, target);
  return ws;
}

// Sends one message and returns the next one the server sends, parsed.
inline nlohmann::json rpcExchange(RpcSocket& ws, const std::string& text, bool binary = false) {
  ws.binary(binary);
  ws.write(boost::asio::buffer(text));
  boost::beast::flat_buffer buffer;
  ws.read(buffer);
  return nlohmann::json::parse(boost::beast::buffers_to_string(buffer.data()));
}

}  // namespace kt::server
