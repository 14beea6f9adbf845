// The scripting subcommands (`devices`, `send`, ...). Each runs on the core loop of an AppCore
// and returns the process exit code.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <string>
#include <vector>

#include "keys/key_layout.h"
#include "shell/app_core.h"

namespace kt::shell {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct CliCommandOptions {
  bool json = false;
  std::string lang;    // empty: the stored choice
  std::string layout;  // the layout that names the keys; empty: the "Key labels" setting, else US
};

// The layout of `options.layout`, else of the stored "Key labels" setting, else US. Throws
// keys::KeyLayoutError for a layout that cannot be read.
std::shared_ptr<const keys::KeyLayout> commandKeyLayout(AppCore& core, const CliCommandOptions& options);

// `keys`: every key of the keyboard palette with its code and its label under the layout.
int runKeysCommand(AppCore& core, const CliCommandOptions& options);

// `--complete-names KIND`: the functions (KIND "functions") or the stored profiles' names
// ("profiles") that completion offers, one a line, read without touching the mouse.
int runNamesCommand(AppCore& core, const CliCommandOptions& options, const std::string& kind);

// Runs one command coroutine on the core loop until it completes and returns its exit code;
// an exception ends it with a message on stderr and exit code 1.
int runOnCore(AppCore& core, boost::asio::awaitable<int> command);

// The command line has no chooser: the command the user typed is the user's action, and
// every matching device it finds counts as chosen. Lists the configurable mice.
boost::asio::awaitable<std::vector<device::HidDeviceEntry>> listAndGrant(AppCore& core);

// The one line that tells the user why a command could not reach the mouse; for a node the
// user may not open, it names the udev rule that grants access.
std::string linkFailureLine(const device::LinkError& error);

// Destructive commands ask on a terminal and need `yes` otherwise. True to go on; false with
// the line on stderr (the caller ends with exit code 2, nothing sent).
bool confirmDestructive(const std::string& command, const std::string& question, bool yes);

int runDevicesCommand(AppCore& core, const CliCommandOptions& options);
int runSendCommand(AppCore& core, const std::vector<std::string>& hexArgs);

}  // namespace kt::shell
