// Control lines for the simulated mouse on standard input (see sim/sim_controls.h), for the
// faces that run until stopped: --serve and, with --simulate, the desktop program.
#pragma once

#include <boost/asio/post.hpp>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "shell/app_core.h"
#include "shell/sim_desktop_controls.h"

namespace kt::shell {

// "sync MARK" (one word) asks for "synced MARK" once the core is idle; gives MARK.
inline std::optional<std::string> syncMark(std::string_view line) {
  constexpr std::string_view kSync = "sync ";
  if (line.substr(0, kSync.size()) != kSync) return std::nullopt;
  auto mark = line.substr(kSync.size());
  if (mark.empty() || mark.size() > 64 || mark.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  return std::string(mark);
}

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
          if (auto mark = syncMark(line)) {
            // Answered on standard output, the only other line there after the address.
            shared->core->whenIdle([mark = *mark] { std::cout << "synced " << mark << std::endl; });
          } else if (simulatedDesktopControl(*shared->core, line)) {
          } else if (auto problem = shared->core->simControl(line); !problem.empty()) {
            std::cerr << "kt508wx: " << problem << "\n";
          }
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

}  // namespace kt::shell
