// The core of the program, shared by every face (command line, --serve, desktop): the core
// loop, the data folder with its store, the HID service with its backends and the device link.
#pragma once

#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "context/kv_store.h"
#include "link/command_channel.h"
#include "hid/hid_service.h"
#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"
#include "views/focus_follower.h"
#include "views/mouse_watch.h"
#include "views/power_saving.h"
#include "views/service_events.h"

namespace kt::shell {

class ServiceSocket;
class ProcessWatch;

struct CoreOptions {
  bool simulate = false;
  std::string simLog;   // file for the simulated mouse's wire log
  std::string dataDir;  // empty: the user's data folder
  bool realDevices = true;
  bool simGrant = true;  // --simulate grants the simulated mouse
};

// The data folder the options name: --data-dir, else the user's data folder.
std::filesystem::path resolveDataDir(const CoreOptions& options);

class AppCore {
 public:
  // Opens the store and starts the HID backends. Throws context::KvStoreError or
  // std::runtime_error with a message for the user.
  explicit AppCore(const CoreOptions& options);
  ~AppCore();

  boost::asio::io_context io;
  std::filesystem::path dataDir;
  std::unique_ptr<context::KvStore> store;
  std::unique_ptr<device::HidService> hid;
  std::unique_ptr<device::DeviceLink> link;
  // Present with --simulate.
  sim::SimBackend* simBackend = nullptr;
  std::shared_ptr<sim::SimMouse> simMouse;

  // Applies one control line to the simulated mouse (see sim/sim_controls.h). With the
  // simulated mouse granted at start, it stays granted on its cable and behind its receiver.
  // Returns what was wrong with the line, or an empty text.
  std::string simControl(std::string_view line);

  // Calls `done` on the loop once the core is idle: no command is queued or waiting for its
  // answer on any address and no view's rule timer is armed (views/rule_timer.h), over several turns of the loop in a
  // row that each pass its sockets and timers (so a request already read, and what it starts, are counted).
  void whenIdle(std::function<void()> done);

  // The faces that keep running (the desktop, --serve) keep the granted mice under watch;
  // the first call makes and starts it.
  views::MouseWatch& startWatch();
  std::unique_ptr<views::MouseWatch> watch;
  // The follower of the window in front (on the watch): the desktop tells it the focus, the
  // process watch the processes that rules name.
  views::FocusFollower& startFollower();
  std::unique_ptr<views::FocusFollower> follower;
  std::unique_ptr<ProcessWatch> processes;
  // Whether the desktop saves power: the desktop shell tells it (simulated: "power-saver").
  views::PowerSaving power;
  // The service for scripts and status bars (shell/service_socket.h), on the watch and the
  // pages' news: the faces that keep running start it.
  void startService();
  std::unique_ptr<views::ServiceEvents> events;
  std::unique_ptr<ServiceSocket> service;

 private:
  void grantSimMouse();
  bool simGrant_ = false;
  std::unique_ptr<device::GrantPersistence> grants_;
};

// The simulated mouse's memory in the data folder.
inline constexpr const char* kSimMouseStateFile = "sim_mouse.json";

// The key under which the HID service remembers granted devices.
inline constexpr const char* kHidGrantsKey = "platform.hid_grants";

}  // namespace kt::shell
