#include "shell/process_watch.h"

#include "context/app_rules.h"

namespace kt::shell {

ProcessWatch::ProcessWatch(boost::asio::io_context& io, context::KvStore& store, views::FocusFollower& follower)
    : store_(store), follower_(follower), timer_(io) {}

ProcessWatch::~ProcessWatch() {
  *alive_ = false;
  timer_.cancel();
}

void ProcessWatch::start() { turn(); }

void ProcessWatch::turn() {
  // Rules may change in any page or command line: read afresh each turn.
  const auto wanted = context::AppRules(store_).processNames();
  follower_.processesRunning(wanted.empty() ? std::vector<std::string>{} : runningProcesses(wanted));
  timer_.expires_after(kInterval);
  timer_.async_wait([this, alive = alive_](const boost::system::error_code& ec) {
    if (!ec && *alive) turn();
  });
}

}  // namespace kt::shell
