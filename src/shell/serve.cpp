// `kt508wx --serve`: the core and the loopback server without a window.
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/streambuf.hpp>
#include <csignal>
#include <iostream>
#include <unistd.h>

#include "base/console.h"
#include "server/loopback_server.h"
#include "shell/faces.h"

namespace kt::shell {

namespace {

// Reads control lines for the simulated mouse from standard input until it ends. A standard
// input the loop cannot wait on (a plain file, a closed one) simply gives no controls.
class SimControlReader {
 public:
  explicit SimControlReader(AppCore& core) : core_(core), input_(core.io) {
    const int fd = ::dup(STDIN_FILENO);
    if (fd < 0) return;
    boost::system::error_code error;
    input_.assign(fd, error);
    if (error) {
      ::close(fd);
      return;
    }
    readNext();
  }
  void stop() {
    boost::system::error_code ignored;
    input_.close(ignored);
  }

 private:
  void readNext() {
    boost::asio::async_read_until(input_, buffer_, '\n', [this](const boost::system::error_code& error, std::size_t size) {
      if (error) return;  // the end of the input, or stop()
      std::string line(boost::asio::buffers_begin(buffer_.data()), boost::asio::buffers_begin(buffer_.data()) + size - 1);
      buffer_.consume(size);
      if (auto problem = core_.simControl(line); !problem.empty()) std::cerr << "kt508wx: " << problem << "\n";
      readNext();
    });
  }

  AppCore& core_;
  boost::asio::posix::stream_descriptor input_;
  boost::asio::streambuf buffer_;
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

  server::LoopbackServer server(core->io, *core->link, *core->store, server::ServerOptions{port});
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
