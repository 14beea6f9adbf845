// A core loop with the HID service, the simulated transport and the device link, as tests
// of every layer above the transport use them.
#pragma once

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "link/command_channel.h"
#include "async/core_clock.h"
#include "hid/hid_service.h"
#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"

namespace kt::testing {

namespace asio = boost::asio;

// Runs a coroutine on the loop until it completes and returns its result (rethrowing).
template <class T>
T runCoroutine(asio::io_context& io, asio::awaitable<T> work) {
  std::optional<T> result;
  std::exception_ptr error;
  bool done = false;
  asio::co_spawn(io, std::move(work), [&](std::exception_ptr e, T value) {
    error = e;
    if (!e) result = std::move(value);
    done = true;
  });
  io.restart();
  while (!done && io.run_one()) {}
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

inline void runCoroutine(asio::io_context& io, asio::awaitable<void> work) {
  runCoroutine(io, [](asio::awaitable<void> w) -> asio::awaitable<int> {
    co_await std::move(w);
    co_return 0;
  }(std::move(work)));
}

// Completes once `done` holds, looking again after each handler the loop runs meanwhile: a
// coroutine's way to wait for a condition (a frame on the wire, the link going idle).
inline asio::awaitable<void> until(std::function<bool()> done) {
  while (!done()) co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

// Grants every candidate, as a user picking all of them would.
inline asio::awaitable<std::vector<device::HidDevicePtr>> chooseAll(std::vector<device::HidDevicePtr> candidates) {
  co_return candidates;
}

// Holds the core's clock while it lives: only SimFixture::advance moves it then.
struct HeldClock {
  HeldClock() { device::CoreClock::hold(); }
  ~HeldClock() { device::CoreClock::release(); }
  HeldClock(const HeldClock&) = delete;
  HeldClock& operator=(const HeldClock&) = delete;
};

struct SimFixture {
  asio::io_context io;
  device::HidService hid{io};
  sim::SimBackend* backend = nullptr;
  device::DeviceLink link{hid};

  SimFixture() {
    auto b = std::make_unique<sim::SimBackend>(io);
    backend = b.get();
    hid.addBackend(std::move(b));
    link.registry.setChooser(chooseAll);
  }

  std::shared_ptr<sim::SimMouse> plug(sim::SimModel model = sim::SimModel::Wired,
                                      std::chrono::microseconds latency = std::chrono::milliseconds(1)) {
    auto mouse = std::make_shared<sim::SimMouse>(io, model);
    mouse->latency = latency;
    backend->plug(mouse);
    return mouse;
  }

  // Lists the mice as a user action would, granting every one; returns their entries.
  std::vector<device::HidDeviceEntry> grantAll() {
    device::HidService::UserAction action(hid);
    return runCoroutine(io, link.registry.devices(true));
  }

  void unplug(const std::shared_ptr<sim::SimMouse>& mouse) { backend->unplug(mouse); }

  // Runs the loop until the core is idle: nothing is ready to run and no command is queued or
  // waiting for its answer. Timers further out (a page's own delays, an unanswered command's
  // 500 ms) are only run through while a command is outstanding. Returns false when the core
  // was still busy after `limit`.
  bool drain(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      io.restart();
      while (io.poll() > 0) {}
      if (link.idle()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      io.restart();
      io.run_one_for(std::chrono::milliseconds(10));
    }
  }

  // Runs what is ready at the present time, then moves the held core clock on by `by` and
  // runs the timers that fell due and what they started, until the core is idle again.
  // Returns false when it stayed busy.
  bool advance(std::chrono::milliseconds by) {
    if (!drain()) return false;
    device::CoreClock::advance(by);
    // Setting a timer makes the loop look at every timer at once; those due run beside it.
    device::CoreTimer probe(io, device::CoreClock::now());
    bool looked = false;
    probe.async_wait([&](boost::system::error_code) { looked = true; });
    if (!runUntil([&] { return looked; })) return false;
    return drain();
  }

  // Runs the loop until `done` holds or `limit` has passed; returns `done()`. For waits whose
  // length depends on the machine (Wine, a loaded CI machine), instead of a fixed pause.
  // It looks after every handler the loop runs, so it stops at the first moment `done` holds.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
      io.restart();
      io.run_one_for(std::chrono::milliseconds(10));
    }
    return done();
  }
};

// A 64-byte frame: zeros except the given positions.
inline Bytes frameWith(std::initializer_list<std::pair<int, int>> bytes) {
  Bytes frame(64, 0);
  for (auto [at, value] : bytes) frame.at(static_cast<std::size_t>(at)) = static_cast<std::uint8_t>(value);
  return frame;
}

}  // namespace kt::testing
