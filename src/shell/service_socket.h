// The running program as a service for scripts and status bars: a Unix socket in the user's
// runtime folder ($XDG_RUNTIME_DIR/kt508wx/service.sock; the folder 0700, the socket 0600, and
// every peer's user checked), never a port. A client writes one line, "watch" or "battery",
// and reads JSON lines (views/service_events.h): "watch" gets the state now and then every
// event until it closes; "battery" gets the battery events of the state now. A command line
// that changed the mouse writes "tell " and its news (context/mouse_news.h) so that the
// running program's watchers hear it too; a profile news is told only when the store holds
// that profile as the one in use. "hold" (`run --profile`) holds the follower of the window
// in front until the client closes; it is answered "held". Linux only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/app_core.h"
#include "views/service_events.h"

namespace kt::shell {

// Where the running program answers; nothing without a runtime folder (no shared fallback
// such as /tmp, which other users can reach).
std::optional<std::filesystem::path> serviceSocketPath();

class ServiceSocket {
 public:
  ServiceSocket(AppCore& core, views::ServiceEvents& events);
  ~ServiceSocket();
  ServiceSocket(const ServiceSocket&) = delete;
  ServiceSocket& operator=(const ServiceSocket&) = delete;

  // False (logged) when there is no runtime folder, it is not safe, or another copy answers.
  bool start();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The client: connects to the running program and asks `request`; each line it answers goes
// to `line`. False when no program answers there.
bool askRunningProgram(const std::string& request, const std::function<void(const std::string&)>& line);
// Hands a news of this process's to the running program on the same data folder, if one
// answers (nothing waits for it).
void tellRunningProgram(const context::MouseNews& news, const std::filesystem::path& dataDir);

// Holds the running program's follower of the window in front while it lives (`run
// --profile`); nothing when no program answers. Its connection is not inherited by the
// command run, so a hold never outlasts this process.
class FollowerHold {
 public:
  FollowerHold();
  ~FollowerHold();
  FollowerHold(const FollowerHold&) = delete;
  FollowerHold& operator=(const FollowerHold&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace kt::shell
