// The scripting subcommands (`devices`, `send`, ...). Each runs on the core loop of an AppCore
// and returns the process exit code.
#pragma once

#include <string>
#include <vector>

#include "shell/app_core.h"

namespace kt::shell {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct CliCommandOptions {
  bool json = false;
};

int runDevicesCommand(AppCore& core, const CliCommandOptions& options);
int runSendCommand(AppCore& core, const std::vector<std::string>& hexArgs);

}  // namespace kt::shell
