// `kt508wx --serve`: the core and the loopback server without a window.
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <iostream>
#include <memory>

#include "base/console.h"
#include "server/loopback_server.h"
#include "shell/faces.h"
#include "shell/sim_control_reader.h"

namespace kt::shell {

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
  serverOptions.follower = &core->startFollower();
  serverOptions.power = &core->power;
  core->startService();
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
