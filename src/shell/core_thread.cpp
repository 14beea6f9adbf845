/*
 * Runs the core on one thread of its own and lets another thread reach it only through posted
 * work. `start()` launches `run()` and blocks on a promise until the server listens or
 * construction failed. `run()` builds the core, the server and the optional tray, publishes `io_`
 * and the two loop callbacks, then stays in the io loop. `stop()` posts the shutdown there and
 * joins, and `run()` takes everything down before it returns.
 */
#include "shell/core_thread.h"

#include <boost/asio/post.hpp>
#include <stdexcept>

#include "base/console.h"
#include "context/language_setting.h"
#include "server/loopback_server.h"
#include "shell/sim_control_reader.h"

namespace kt::shell {

CoreThread::CoreThread(CoreOptions options, std::optional<unsigned short> port, CoreShellCommand onShellCommand,
                       CoreTrayHooks tray)
    : options_(std::move(options)), port_(port), onShellCommand_(std::move(onShellCommand)), tray_(std::move(tray)) {}

CoreThread::~CoreThread() { stop(); }

CoreThread::Started CoreThread::start() {
  std::promise<Started> started;
  auto result = started.get_future();
  // The thread owns the promise: setting it may still be finishing when `result` is ready.
  thread_ = std::thread([this, started = std::move(started)]() mutable { run(started); });
  // A failed build reaches this side as the promise's exception. The thread is joined here, so
  // `thread_` is no longer joinable and a later `stop()` or the destructor returns at once.
  try {
    return result.get();
  } catch (...) {
    thread_.join();
    throw;
  }
}

void CoreThread::run(std::promise<Started>& started) {
  // Everything of the core is made, used and destroyed on this thread.
  std::unique_ptr<AppCore> core;
  std::unique_ptr<server::LoopbackServer> server;
  std::unique_ptr<views::MouseTray> tray;
  std::optional<SimControlReader> controls;
  try {
    core = std::make_unique<AppCore>(options_);
    server::ServerOptions serverOptions{port_};
    serverOptions.watch = &core->startWatch();
    serverOptions.follower = &core->startFollower();
    serverOptions.power = &core->power;
    core->startService();
    server = std::make_unique<server::LoopbackServer>(core->io, *core->link, *core->store, serverOptions);
    if (tray_.onState || tray_.onNotice) {
      tray =
          std::make_unique<views::MouseTray>(*core->watch, *core->store, context::loadLanguageOrDefault(*core->store));
      tray->onNotice = tray_.onNotice;
      tray->setOnState(tray_.onState);
    }
    // The tray's texts follow the language the views switch to, as its quit item does.
    server->setShellCommandHandler(
        [shell = onShellCommand_, trayPtr = tray.get()](const std::string& name, const nlohmann::json& args) {
          // The tray hears of the new language first, but the command still goes on to the shell.
          // `trayPtr` is a plain pointer, null without tray hooks, so the server that holds this
          // handler has to go before the tray.
          if (trayPtr && name == "update_tray_language" && args.is_object() && args.contains("lang") &&
              args["lang"].is_string())
            trayPtr->setLanguage(args["lang"].get<std::string>());
          if (shell) shell(name, args);
        });
    server->start();
    if (core->simMouse) controls.emplace(*core);
  } catch (const std::exception& e) {
    server.reset();
    tray.reset();
    core.reset();
    started.set_exception(std::make_exception_ptr(std::runtime_error(e.what())));
    return;
  }

  // Without the guard `run()` would return as soon as the loop had nothing pending.
  auto work = boost::asio::make_work_guard(core->io);
  io_ = &core->io;
  core_ = core.get();
  // These callbacks refer to locals of `run()`, so they may only run inside the loop below.
  stopOnCore_ = [&server, &work, &core] {
    server->stop();
    work.reset();
    core->io.stop();
  };
  layoutOnCore_ = [&server](std::optional<std::string> layout) { server->setDesktopLayout(std::move(layout)); };
  // Last step of the setup: once the promise is set, the waiting thread may use `io_` and the
  // callbacks.
  started.set_value(Started{server->startUrl(), server->port(), context::loadLanguageOrDefault(*core->store)});

  // An exception leaves the io_context unstopped, so `run()` can simply be entered again; a normal
  // return means it was stopped.
  for (;;) {
    try {
      core->io.run();
      break;
    } catch (const std::exception& e) {
      // A failing handler must not take the whole program down with it.
      logError(std::string("core loop: ") + e.what());
    }
  }
  if (controls) controls->stop();
  core_ = nullptr;
  // The server and the tray hold references into the core, so the core goes last.
  server.reset();
  tray.reset();
  core.reset();
}

void CoreThread::post(std::function<void(AppCore&)> work) {
  if (!io_) return;
  boost::asio::post(*io_, [this, work = std::move(work)] {
    if (core_) work(*core_);
  });
}

void CoreThread::setDesktopLayout(std::optional<std::string> layout) {
  if (io_) boost::asio::post(*io_, [this, layout = std::move(layout)]() mutable { layoutOnCore_(std::move(layout)); });
}

void CoreThread::stop() {
  if (!thread_.joinable()) return;
  if (io_) boost::asio::post(*io_, [this] { stopOnCore_(); });
  thread_.join();
  // Cleared only after the join; from then on `post()` and `setDesktopLayout()` drop their work.
  io_ = nullptr;
}

}  // namespace kt::shell
