// Macro memory transfer against the simulated mouse at 1 ms answer latency: a full upload of
// a library that fills the memory (74 pieces plus the commit) and a full read-back (74 reads).
// Each time is compared with (number of commands x 1 ms); the goal is a ratio under 1.05.
// Every save (views and command line) verifies the upload by reading the written range back;
// what that costs is printed beside the upload, and a save to verified is timed for a small
// and a nearly full library: its reads follow what was written, not the memory's size.

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <cstdio>

#include "model/macro_upload.h"
#include "model/mouse_device.h"
#include "bench_timing.h"
#include "sim_fixture.h"

namespace asio = boost::asio;
using namespace kt;
using bench::Clock;
using bench::ms;

namespace {

// One macro of `events` key events: 68 + 4 x events bytes. 1007 events fill the memory.
std::vector<device::Macro> libraryOf(int events) {
  device::Macro macro;
  macro.name = "full";
  macro.type = 0;
  for (int i = 0; i < events; ++i) {
    device::MacroAction action;
    action.type = 1;
    action.webCode = std::string("KeyA");
    action.action = i % 2 ? "keyup" : "keydown";
    macro.actions.push_back(action);
  }
  return {macro};
}

}  // namespace

int main() {
  constexpr auto kLatency = std::chrono::milliseconds(1);
  constexpr int kRounds = 5;
  bench::keepTimerSlackOut();

  testing::SimFixture sim;
  auto& io = sim.io;
  auto mouse = sim.plug(sim::SimModel::Wired, kLatency);
  const auto address = sim.grantAll().at(0).address;

  const auto library = libraryOf(1007);
  const auto imageSize = device::buildMacroImage(library).size();
  double uploadBest = 1e9, readBest = 1e9, timerBest = 1e9, readBackBest = 1e9;
  std::size_t readBackCommands = 0;
  bool verified = true;
  std::size_t uploadCommands = 0, readCommands = 0;
  bool readComplete = true;
  // Save to verified: (events, image bytes, commands, reads, best ms, verified).
  struct Save {
    int events;
    std::size_t bytes = 0, commands = 0, reads = 0;
    double best = 1e9;
    bool verified = true;
  };
  std::vector<Save> saves = {{2}, {983}};
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        device::MouseDevice device{device::CommandChannel(sim.link, address)};
        co_await device.getVersionInfo();  // opens the device

        for (int round = 0; round < kRounds; ++round) {
          // What 75 answer delays alone cost on this machine: the floor of both transfers.
          auto start = Clock::now();
          for (int i = 0; i < 75; ++i) {
            asio::steady_timer timer(io, kLatency);
            co_await timer.async_wait(asio::use_awaitable);
          }
          timerBest = std::min(timerBest, ms(Clock::now() - start));

          mouse->clearWireLog();
          start = Clock::now();
          co_await device.setMacro(library);
          uploadBest = std::min(uploadBest, ms(Clock::now() - start));
          uploadCommands = mouse->wireLog().size();

          mouse->clearWireLog();
          start = Clock::now();
          auto readBack = co_await device.readMacroMemory(0, imageSize);
          readBackBest = std::min(readBackBest, ms(Clock::now() - start));
          readBackCommands = mouse->wireLog().size();
          verified = verified && readBack.complete() && readBack.data == device::buildMacroImage(library);

          mouse->clearWireLog();
          start = Clock::now();
          auto read = co_await device.getMacroData();
          readBest = std::min(readBest, ms(Clock::now() - start));
          readCommands = mouse->wireLog().size();
          readComplete = readComplete && read.complete();
        }

        auto shared = std::make_shared<device::MouseDevice>(device::CommandChannel(sim.link, address));
        for (auto& save : saves) {
          const auto macros = libraryOf(save.events);
          save.bytes = device::buildMacroImage(macros).size();
          for (int round = 0; round < kRounds; ++round) {
            mouse->clearWireLog();
            const auto start = Clock::now();
            const auto result = co_await device::uploadMacroLibrary(shared, macros);
            save.best = std::min(save.best, ms(Clock::now() - start));
            save.commands = mouse->wireLog().size();
            save.reads = result.readCommands;
            save.verified = save.verified && result.ok();
          }
        }
      },
      asio::detached);
  io.restart();
  io.run();

  const double latency = ms(kLatency);
  std::printf("macro memory transfer at %.0f ms answer latency, best of %d rounds\n", latency, kRounds);
  std::printf("75 bare 1 ms timer waits: %.1f ms, ratio %.3f (the simulated answers' own floor)\n", timerBest,
              timerBest / (75 * latency));
  std::printf("upload of a %zu-byte image: %zu commands, %.1f ms, ratio %.3f (goal < 1.05)\n", imageSize,
              uploadCommands, uploadBest, uploadBest / (static_cast<double>(uploadCommands) * latency));
  std::printf("  read-back of the written range: %zu commands, %.1f ms, +%.0f%% on the upload%s\n", readBackCommands,
              readBackBest, 100.0 * readBackBest / uploadBest, verified ? "" : " MISMATCH");
  std::printf("read of the whole memory:  %zu commands, %.1f ms, ratio %.3f (goal < 1.05)%s\n", readCommands, readBest,
              readBest / (static_cast<double>(readCommands) * latency), readComplete ? "" : " INCOMPLETE");
  for (const auto& save : saves)
    std::printf("save to verified, %zu-byte library: %zu commands (%zu reads of the check), %.1f ms%s\n", save.bytes,
                save.commands, save.reads, save.best, save.verified ? "" : " NOT VERIFIED");
  return 0;
}
