// The processes that rules name ("process:NAME"), for the follower of the window in front.
// Linux tells an unprivileged program of no process's start (its process connector and
// fanotify want administrator rights), so the process table is read every `kInterval`, and
// only while some rule names a process: without such rules a turn reads one store key and
// nothing else. A process is seen a turn after it started at the latest, which a game's
// launch does not notice.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "context/kv_store.h"
#include "views/focus_follower.h"

namespace kt::shell {

// Of `wanted`, the names that a running process gives (its executable file, its command name,
// the program it was started as), as written in `wanted`; ASCII case does not count.
std::vector<std::string> runningProcesses(const std::vector<std::string>& wanted);

class ProcessWatch {
 public:
  static constexpr std::chrono::seconds kInterval{2};

  ProcessWatch(boost::asio::io_context& io, context::KvStore& store, views::FocusFollower& follower);
  ~ProcessWatch();
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;

  void start();

 private:
  void turn();

  context::KvStore& store_;
  views::FocusFollower& follower_;
  boost::asio::steady_timer timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kt::shell
