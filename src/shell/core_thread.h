// The core (AppCore and the loopback server) on its own thread, as the desktop faces run it:
// the face's own thread (GTK's main loop, the Windows tray's message loop) never touches core
// state, and the two meet only by posting.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "shell/app_core.h"
#include "views/frame/mouse_tray.h"

namespace kt::shell {

// A command of the views for the shell, called on the core thread.
using CoreShellCommand = std::function<void(const std::string& name, const nlohmann::json& args)>;

// What the face's tray does with the watched mice, called on the core thread: its new state,
// and each low-battery notice. A face without a tray leaves both empty.
struct CoreTrayHooks {
  std::function<void(const views::TrayState&)> onState;
  std::function<void(const views::DesktopNotice&)> onNotice;
};

class CoreThread {
 public:
  struct Started {
    std::string startUrl;
    unsigned short port = 0;
    std::string language;  // the views' stored language, which later changes follow
  };

  CoreThread(CoreOptions options, std::optional<unsigned short> port, CoreShellCommand onShellCommand,
             CoreTrayHooks tray = {});
  ~CoreThread();
  CoreThread(const CoreThread&) = delete;
  CoreThread& operator=(const CoreThread&) = delete;

  // Starts the thread, builds the core and the server there and waits until the server
  // listens. Throws std::runtime_error with the reason the core could not start.
  Started start();
  // The desktop session's layout, from the face's thread: the pages' automatic key labels
  // follow it. Before start() or after stop() it is dropped.
  void setDesktopLayout(std::optional<std::string> layout);
  // Stops the server, ends the core loop and joins the thread. Safe to call twice.
  void stop();
  // Runs `work` on the core thread with the core (after start(); dropped once it stops).
  void post(std::function<void(AppCore&)> work);

 private:
  void run(std::promise<Started>& started);

  CoreOptions options_;
  std::optional<unsigned short> port_;
  CoreShellCommand onShellCommand_;
  CoreTrayHooks tray_;
  std::thread thread_;
  // Set on the core thread once the loop runs; read by stop() after start() returned.
  boost::asio::io_context* io_ = nullptr;
  AppCore* core_ = nullptr;  // core thread only
  std::function<void()> stopOnCore_;
  std::function<void(std::optional<std::string>)> layoutOnCore_;
};

}  // namespace kt::shell
