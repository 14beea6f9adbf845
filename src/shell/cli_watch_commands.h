// `kt508wx watch [--json]` and `kt508wx battery [--json]`: from the running program (its
// service socket), or straight from the mouse when none runs. One line per event, JSON as
// views/service_events.h documents it.
#pragma once

#include "shell/app_core.h"

namespace kt::shell {

// Runs until the program it listens to ends (0), or, reading the mouse itself, until SIGINT
// or SIGTERM (0).
int runWatchCommand(const CoreOptions& options, bool json);
// 0 with a line per mouse; 1 when no mouse is connected or none told its battery.
int runBatteryCommand(const CoreOptions& options, bool json);

}  // namespace kt::shell
