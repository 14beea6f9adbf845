/*
 * Drives each command as a coroutine on the core's io loop and turns its outcome into an exit
 * code. Results go to stdout, failures and questions to stderr, so a script can read the output
 * alone. `devices` and `send` both begin with listAndGrant; `send` checks its arguments before the
 * loop starts, then talks to the first mouse listed. The helpers for link failures and
 * confirmation return text or a bool and leave the exit code to their callers.
 */
#include "shell/cli_commands.h"

#include "hid/udev_rule.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

#include "base/console.h"

#ifdef _WIN32
#include <io.h>
#define KT_STDIN_IS_TERMINAL() (::_isatty(::_fileno(stdin)) != 0)
#else
#include <unistd.h>
#define KT_STDIN_IS_TERMINAL() (::isatty(STDIN_FILENO) != 0)
#endif

namespace kt::shell {

namespace asio = boost::asio;

// The loop is stopped when the command completes, since hot-plug watching would keep it
// running for ever.
int runOnCore(AppCore& core, asio::awaitable<int> command) {
  // Starts as a failure, so a loop that ends before the command has completed does not read as
  // success.
  int code = kExitFailure;
  // A loop stopped by an earlier command runs again.
  core.io.restart();
  asio::co_spawn(core.io, std::move(command), [&](std::exception_ptr error, int result) {
    code = result;
    // With an exception the result is only a default int, 0, which equals kExitOk; the code is
    // therefore overwritten after the message.
    if (error) {
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) { std::cerr << "kt508wx: " << e.what() << "\n"; }
      code = kExitFailure;
    }
    core.io.stop();
  });
  core.io.run();
  return code;
}

asio::awaitable<std::vector<device::HidDeviceEntry>> listAndGrant(AppCore& core) {
  // Hands back every candidate, so no step waits for a person to pick a mouse.
  core.link->registry.setChooser(
      [](std::vector<device::HidDevicePtr> candidates) -> asio::awaitable<std::vector<device::HidDevicePtr>> {
        co_return candidates;
      });
  // A named local, so that it stays alive in the coroutine frame until the awaited listing has
  // finished.
  device::HidService::UserAction action(*core.hid);
  std::vector<device::HidFilter> filters{device::HidFilter{device::kConfigUsagePage, device::kConfigUsage}};
  co_return co_await core.link->registry.devices(true, std::move(filters));
}

std::string linkFailureLine(const device::LinkError& error) {
  auto line = device::describeLinkError(error);
#ifdef _WIN32
  return line;  // no udev there: the line names the node
#else
  // Only a refused open gets the udev advice; other kinds keep their plain description. The line
  // has no prefix and no newline, which callers add.
  if (error.kind != device::LinkFailure::AccessDenied) return line;
  // What this machine has: the rule not yet applied to the node, or no rule at all.
  if (const auto rule = device::installedUdevRule())
    return line + "; the udev rule " + *rule +
           " is installed but not applied to it: unplug the mouse and plug it in again, or run "
           "\"sudo udevadm trigger --subsystem-match=hidraw --action=change\"";
  return line +
         "; no udev rule of kt508wx is installed: install the kt508wx package, whose rule lets the user at "
         "the computer open the mouse (see \"Linux permissions\" in the README to install it by hand)";
#endif
}

bool confirmDestructive(const std::string& command, const std::string& question, bool yes) {
  if (yes) return true;
  // Without a terminal, reading stdin could swallow piped data as the answer, so the command
  // declines and names the flag.
  if (!KT_STDIN_IS_TERMINAL()) {
    std::cerr << "kt508wx " << command << ": " << question << " Give --yes to do it without a terminal to ask on\n";
    return false;
  }
  std::cerr << question << " [y/N] " << std::flush;
  std::string answer;
  // End of input leaves the answer empty, which counts as no. Only "y", "Y" and "yes" go on; "Yes"
  // does not.
  std::getline(std::cin, answer);
  if (answer == "y" || answer == "Y" || answer == "yes") return true;
  std::cerr << "kt508wx " << command << ": nothing was done\n";
  return false;
}

namespace {

std::string hexId(int id) {
  // High byte first, from the low 16 bits: 0x1A2B gives the bytes 1A and 2B.
  auto bytes = Bytes{static_cast<std::uint8_t>((id >> 8) & 0xFF), static_cast<std::uint8_t>(id & 0xFF)};
  return toHex(bytes);
}

}  // namespace

int runDevicesCommand(AppCore& core, const CliCommandOptions& options) {
  // The coroutine reaches its captures through this temporary lambda, which lives until the return
  // expression ends; runOnCore blocks that long.
  return runOnCore(core, [&]() -> asio::awaitable<int> {
    auto entries = co_await listAndGrant(core);
    if (options.json) {
      auto list = nlohmann::ordered_json::array();
      for (auto& e : entries) list.push_back(device::toJson(e));
      std::cout << list.dump(2) << "\n";
    } else if (entries.empty()) {
      // Finding no mouse is a result and not an error: the exit code stays 0, and the JSON form
      // prints an empty array.
      std::cout << "No supported mouse found.\n";
    } else {
      for (auto& e : entries) {
        std::cout << hexId(e.vendorId) << ":" << hexId(e.productId) << "  " << e.productName << "  " << e.address
                  << "\n";
      }
    }
    co_return kExitOk;
  }());
}

int runSendCommand(AppCore& core, const std::vector<std::string>& hexArgs) {
  Bytes command;
  for (const auto& arg : hexArgs) {
    auto bytes = parseHex(arg);
    if (!bytes) {
      std::cerr << "kt508wx send: \"" << arg << "\" is not a list of hex bytes (example: kt508wx send f0 03)\n";
      return kExitUsage;
    }
    // The arguments are joined in order into one command, so `send f0 03` sends two bytes in a
    // single request.
    command.insert(command.end(), bytes->begin(), bytes->end());
  }
  if (command.empty()) {
    std::cerr << "kt508wx send: give the command's bytes in hex (example: kt508wx send f0 03)\n";
    return kExitUsage;
  }
  if (command.size() > device::kCommandFrameSize) {
    std::cerr << "kt508wx send: a command has at most 64 bytes; " << command.size() << " were given\n";
    return kExitUsage;
  }
  return runOnCore(core, [&]() -> asio::awaitable<int> {
    auto entries = co_await listAndGrant(core);
    if (entries.empty()) {
      std::cerr << "kt508wx send: no supported mouse is connected\n";
      co_return kExitFailure;
    }
    device::CommandChannel channel(*core.link, entries.front().address);
    auto answer = co_await channel.request(command);
    // No answer is an answer of its own for a raw command (many writes get none); a frame
    // that never went out is a failure.
    if (!answer && answer.error().kind != device::LinkFailure::Timeout) {
      std::cerr << "kt508wx send: " << linkFailureLine(answer.error()) << "\n";
      co_return kExitFailure;
    }
    // After a timeout the bytes printed are an empty list and the exit code is still 0.
    std::cout << toHex(answer.value_or(Bytes{})) << "\n";
    co_return kExitOk;
  }());
}

}  // namespace kt::shell
