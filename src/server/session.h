// One page's session: made when the page opens its socket, dropped when the socket closes.
// It owns what belongs to that page alone; the device layer below is shared by all sessions.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "server/server_context.h"

namespace kt::server {

class Session {
 public:
  // `send` delivers one text message to the page; it drops messages once the socket is gone.
  using Sender = std::function<void(std::string text)>;

  Session(ServerContext& server, Sender send);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ServerContext& server() { return server_; }
  std::uint64_t id() const { return id_; }

  // {"event": name, "data": data}
  void sendEvent(std::string_view name, const nlohmann::json& data);
  void sendText(std::string text);

  // Lets go of everything that points into the core, for a server that stops while the
  // session's coroutine may still be parked on the loop.
  void detach();

 private:
  void watchDevices();

  ServerContext& server_;
  Sender send_;
  std::uint64_t id_;
  std::vector<int> hidCallbacks_;
  bool detached_ = false;
};

// Serialises for the wire: device names may carry bytes that are not UTF-8, which must not
// make a whole answer fail.
std::string toWire(const nlohmann::json& message);

}  // namespace kt::server
