// The loopback HTTP + WebSocket server through which the web view loads the pages and talks
// to the core. It runs on the core loop, binds 127.0.0.1 only, and opens nothing without the
// run's token (then its cookie).
#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "context/kv_store.h"
#include "link/command_channel.h"

namespace kt::views {
class MouseWatch;
class FocusFollower;
class PowerSaving;
}  // namespace kt::views

namespace kt::server {

struct ServerOptions {
  std::optional<unsigned short> port;  // default: a random free port
  // What one page's socket may have waiting to be sent. Past it the server reads no more of
  // that page's requests until the page has taken its answers; past four times it (events
  // pile up for a page that reads nothing) the socket is closed. Other pages are not held up.
  std::size_t backlogLimit = 4 * 1024 * 1024;
  // What all sockets together may have waiting to be sent. Past it the sockets with the
  // largest backlog are closed until the rest fits.
  std::size_t totalBacklogLimit = 64 * 1024 * 1024;
  // Connections that have not yet shown the token or the cookie. Past this many, the oldest
  // of them is closed for each new one, so that the page always gets in; each has
  // `requestDeadline` to send a whole request.
  std::size_t maxUnadmitted = 128;
  std::chrono::milliseconds requestDeadline{10000};
  // The granted mice under watch (their cards' battery, refused openings); none: cards
  // show neither.
  views::MouseWatch* watch = nullptr;
  // The follower of the window in front, when the program keeps one: it switches profiles
  // through the open device pages.
  views::FocusFollower* follower = nullptr;
  // Whether the desktop saves power, when a face learns it; none: never.
  views::PowerSaving* power = nullptr;
};

// Commands of the native shell that the views may call (RPC method "shell.<name>"), for
// example "update_tray_language" with {"lang": "en_US"}. Called on the core loop.
using ShellCommandHandler = std::function<void(const std::string& name, const nlohmann::json& args)>;

class LoopbackServer {
 public:
  LoopbackServer(boost::asio::io_context& io, device::DeviceLink& link, context::KvStore& store, ServerOptions options);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Binds and starts accepting. Throws std::runtime_error (with the port) when it cannot bind.
  void start();
  unsigned short port() const;
  // "http://127.0.0.1:<port>/?token=<token>": the one URL that opens the views.
  std::string startUrl() const;
  void setShellCommandHandler(ShellCommandHandler handler);
  // The desktop session's layout ("de"; nothing when it says none), on the core loop: pages
  // whose key labels are automatic follow it.
  void setDesktopLayout(std::optional<std::string> layout);
  // Closes the listener and every session. The server's state belongs to the core loop: on
  // the core thread this is done at once; from another thread the work is handed to the loop
  // and waited for (if the loop stops before it gets there, the stop waits for the loop's
  // next run or for the destructor). Like every object of the loop, the server is destroyed
  // on the core thread or once no thread runs the loop.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kt::server
