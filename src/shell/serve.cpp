// `kt508wx --serve`: the core and the loopback server without a window.
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "base/console.h"
#include "server/loopback_server.h"
#include "shell/faces.h"

namespace kt::shell {

namespace {

// Reads control lines for the simulated mouse from standard input until it ends, on a thread
// of its own (a console or pipe cannot be waited on by the loop on every platform), and hands
// each line to the core loop. The thread may stay blocked in a read when the program ends, so
// it is detached and stops handing lines over once told to stop.
class SimControlReader {
 public:
  explicit SimControlReader(AppCore& core) : shared_(std::make_shared<Shared>()) {
    shared_->core = &core;
    std::thread([shared = shared_] {
      for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::lock_guard lock(shared->mutex);
        if (!shared->core) return;
        boost::asio::post(shared->core->io, [shared, line] {
          std::lock_guard lock(shared->mutex);
          if (!shared->core) return;
          if (auto problem = shared->core->simControl(line); !problem.empty()) std::cerr << "kt508wx: " << problem << "\n";
        });
      }
    }).detach();
  }
  ~SimControlReader() { stop(); }
  void stop() {
    std::lock_guard lock(shared_->mutex);
    shared_->core = nullptr;
  }

 private:
  struct Shared {
    std::mutex mutex;
    AppCore* core = nullptr;
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace

int runServe(const CoreOptions& options, std::optional<unsigned short> port) {
  std::unique_ptr<AppCore> core;
  try {
    core = std::make_unique<AppCore>(options);
  } catch (const std::exception& e) {
    std::cerr << "kt508wx: " << e.what() << "\n";
    return 1;
  }

  server::ServerOptions serverOptions{port};
  serverOptions.watch = &core->startWatch();
  server::LoopbackServer server(core->io, *core->link, *core->store, serverOptions);
  try {
    server.start();
  } catch (const std::exception& e) {
    std::cerr << "kt508wx: " << e.what() << "\n";
    return 1;
  }

  // Whoever started us reads this one line to find the views; nothing else goes to stdout.
  std::cout << server.startUrl() << std::endl;

  std::optional<SimControlReader> controls;
  if (core->simMouse) controls.emplace(*core);

  boost::asio::signal_set signals(core->io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code& error, int) {
    if (error) return;
    server.stop();
    if (controls) controls->stop();
    // Hot-plug watching and the mouse's timers would keep the loop alive for ever.
    core->io.stop();
  });

  try {
    core->io.run();
  } catch (const std::exception& e) {
    std::cerr << "kt508wx: " << e.what() << "\n";
    // A stopped loop lets the server shut down at once on the way out.
    core->io.stop();
    return 1;
  }
  return 0;
}

}  // namespace kt::shell
