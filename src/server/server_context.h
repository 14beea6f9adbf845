// What every session of the loopback server reaches: the process-wide core (loop, device
// link, store), the native shell's commands and the sessions open now.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/loopback_server.h"

namespace kt::server {

class Session;

class ServerContext {
 public:
  ServerContext(boost::asio::io_context& io, device::DeviceLink& link, context::KvStore& store)
      : io(io), link(link), store(store) {}

  boost::asio::io_context& io;
  device::DeviceLink& link;
  context::KvStore& store;
  // The layout the desktop session types with ("de"), when the program runs in one that says
  // (core loop only): automatic key labels follow it.
  std::optional<std::string> desktopLayout;
  // The granted mice under watch, when the program keeps one (see ServerOptions::watch).
  views::MouseWatch* watch = nullptr;
  views::FocusFollower* follower = nullptr;
  views::PowerSaving* power = nullptr;

  // The desktop shell may set its handler from its own thread; sessions read it on the core loop.
  void setShellCommandHandler(ShellCommandHandler handler) {
    std::lock_guard lock(shellMutex_);
    shellCommands_ = std::move(handler);
  }
  ShellCommandHandler shellCommandHandler() const {
    std::lock_guard lock(shellMutex_);
    return shellCommands_;
  }

  // Every open session, in order of opening (core loop only): what concerns all pages at
  // once, such as a language switch, reaches them through this list.
  const std::vector<Session*>& sessions() const { return sessions_; }
  void addSession(Session* session) { sessions_.push_back(session); }
  void removeSession(Session* session) { std::erase(sessions_, session); }

 private:
  mutable std::mutex shellMutex_;
  ShellCommandHandler shellCommands_;
  std::vector<Session*> sessions_;
};

}  // namespace kt::server
