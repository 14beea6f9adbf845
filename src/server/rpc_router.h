// The RPC surface the views talk to: a table of methods by name ("area.operation"), and the
// framing of requests, answers and errors. Each area registers its methods into the table.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "server/session.h"

namespace kt::server {

namespace RpcErrorCode {
inline constexpr int ParseError = -32700;
inline constexpr int InvalidRequest = -32600;
inline constexpr int MethodNotFound = -32601;
inline constexpr int InvalidParams = -32602;
inline constexpr int InternalError = -32603;
inline constexpr int MessageTooLarge = -32001;
// The session has no device page ("frame.open" first), or the page no connected mouse.
inline constexpr int NoDevicePage = -32002;
inline constexpr int NotConnected = -32003;
}  // namespace RpcErrorCode

// Thrown by a method to answer with this error; nothing of the request may have been applied.
struct RpcError : std::runtime_error {
  RpcError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
  int code;
};

// A method gets its session and the request's params (an object or array; {} when absent)
// and completes with the answer's result.
using RpcMethod = std::function<boost::asio::awaitable<nlohmann::json>(Session&, nlohmann::json params)>;

class RpcRouter {
 public:
  void add(std::string name, RpcMethod method);
  bool has(std::string_view name) const;
  // Declares an event the core sends ("dpi.changed"), so that the surface the views are
  // typed against can be compared with the table.
  void addEvent(std::string name);
  std::vector<std::string> methodNames() const;
  std::vector<std::string> eventNames() const;

  // Runs one incoming message and completes with the text of its answer. Never throws:
  // malformed messages, unknown methods and failing methods all become error answers.
  boost::asio::awaitable<std::string> dispatch(Session& session, std::string text) const;

  static std::string errorAnswer(const nlohmann::json& id, int code, std::string_view message);

 private:
  std::map<std::string, RpcMethod, std::less<>> methods_;
  std::set<std::string, std::less<>> events_;
};

}  // namespace kt::server
