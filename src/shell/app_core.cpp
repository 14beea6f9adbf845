#include "shell/app_core.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/console.h"
#include "base/paths.h"
#ifdef _WIN32
#include "hid/windows_hid_backend.h"
#else
#include "hid/hidapi_backend.h"
#endif
#include "shell/process_watch.h"
#include "shell/service_socket.h"
#include "sim/sim_controls.h"
#include "views/rule_timer.h"

namespace kt::shell {

namespace {
class StoreGrants : public device::GrantPersistence {
 public:
  explicit StoreGrants(context::KvStore& store) : store_(store) {}
  std::optional<std::string> loadGrants() override { return store_.get(kHidGrantsKey); }
  void saveGrants(const std::string& json) override {
    try {
      store_.set(kHidGrantsKey, json);
    } catch (const context::KvStoreError& e) {
      logError(std::string("remembering the granted devices failed: ") + e.what());
    }
  }

 private:
  context::KvStore& store_;
};
}  // namespace

std::filesystem::path resolveDataDir(const CoreOptions& options) {
  return options.dataDir.empty() ? context::KvStore::defaultDataDir() : pathFromUtf8(options.dataDir);
}

AppCore::AppCore(const CoreOptions& options) {
  dataDir = resolveDataDir(options);
  store = std::make_unique<context::KvStore>(dataDir / "store.sqlite3");
  grants_ = std::make_unique<StoreGrants>(*store);
  hid = std::make_unique<device::HidService>(io, grants_.get());
  if (options.realDevices) {
    try {
#ifdef _WIN32
      hid->addBackend(std::make_unique<device::WindowsHidBackend>(io));
#else
      hid->addBackend(std::make_unique<device::HidapiBackend>(io));
#endif
    } catch (const std::exception& e) { logWarn(std::string("real HID devices are not available: ") + e.what()); }
  }
  if (options.simulate) {
    auto backend = std::make_unique<sim::SimBackend>(io);
    simBackend = backend.get();
    simMouse = std::make_shared<sim::SimMouse>(io, sim::SimModel::Wired);
    if (!options.simLog.empty()) simMouse->setLogFile(pathFromUtf8(options.simLog));
    // One simulated mouse across runs: a demo and a sequence of command-line calls see the
    // same memory.
    simMouse->setStateFile(dataDir / kSimMouseStateFile);
    simBackend->plug(simMouse);
    hid->addBackend(std::move(backend));
    // Asking for the simulated mouse on the command line is the user's choice of it, unless
    // it is to wait for the chooser like a mouse plugged in for the first time.
    simGrant_ = options.simGrant;
    if (simGrant_) grantSimMouse();
  }
  link = std::make_unique<device::DeviceLink>(*hid);
}

void AppCore::grantSimMouse() {
  const auto serial = simMouse->identity().serialNumber;
  hid->grantWhere([&](const device::HidDevice& d) { return d.serialNumber() == serial; });
}

std::string AppCore::simControl(std::string_view line) {
  if (!simMouse) return "there is no simulated mouse (start with --simulate)";
  auto error = sim::applySimControl(*simBackend, simMouse, line);
  if (error.empty() && simGrant_ && simBackend->isPlugged(simMouse)) grantSimMouse();
  return error;
}

void AppCore::whenIdle(std::function<void()> done) {
  // Turns of the loop in a row with the link idle before the core counts as idle.
  constexpr int kQuietTurns = 5;
  boost::asio::co_spawn(
      io,
      [](AppCore& core, std::function<void()> done) -> boost::asio::awaitable<void> {
        boost::asio::steady_timer turn(core.io);
        for (int quiet = 0; quiet < kQuietTurns;) {
          turn.expires_after(std::chrono::milliseconds(1));
          co_await turn.async_wait(boost::asio::use_awaitable);
          quiet = core.link->idle() && views::armedRuleTimers() == 0 ? quiet + 1 : 0;
        }
        done();
      }(*this, std::move(done)),
      boost::asio::detached);
}

views::MouseWatch& AppCore::startWatch() {
  if (!watch) {
    watch = std::make_unique<views::MouseWatch>(io, *link);
    watch->start();
  }
  return *watch;
}

views::FocusFollower& AppCore::startFollower() {
  if (!follower) {
    follower = std::make_unique<views::FocusFollower>(io, *link, *store, startWatch());
    processes = std::make_unique<ProcessWatch>(io, *store, *follower);
    processes->start();
  }
  return *follower;
}

void AppCore::startService() {
  if (service) return;
  events = std::make_unique<views::ServiceEvents>(*link, startWatch());
  service = std::make_unique<ServiceSocket>(*this, *events);
  service->start();
}

AppCore::~AppCore() {
  service.reset();
  events.reset();
  // The follower uses the watch; the watch observes the link; the link and the service refer
  // to the loop and the store.
  processes.reset();
  follower.reset();
  watch.reset();
  link.reset();
  hid.reset();
}

}  // namespace kt::shell
