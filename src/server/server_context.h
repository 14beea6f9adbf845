// What every session of the loopback server reaches: the process-wide core (loop, device
// link, store) and the native shell's commands.
#pragma once

#include <mutex>

#include "server/loopback_server.h"

namespace kt::server {

class ServerContext {
 public:
  ServerContext(boost::asio::io_context& io, device::DeviceLink& link, context::KvStore& store)
      : io(io), link(link), store(store) {}

  boost::asio::io_context& io;
  device::DeviceLink& link;
  context::KvStore& store;

  // The desktop shell may set its handler from its own thread; sessions read it on the core loop.
  void setShellCommandHandler(ShellCommandHandler handler) {
    std::lock_guard lock(shellMutex_);
    shellCommands_ = std::move(handler);
  }
  ShellCommandHandler shellCommandHandler() const {
    std::lock_guard lock(shellMutex_);
    return shellCommands_;
  }

 private:
  mutable std::mutex shellMutex_;
  ShellCommandHandler shellCommands_;
};

}  // namespace kt::server
