// The two long-running faces of the program beside the command line.
#pragma once

#include <optional>

#include "shell/app_core.h"

namespace kt::shell {

// `kt508wx --serve`: the core and the loopback server without a window. Prints the one URL
// that carries the token and runs until SIGINT/SIGTERM. Returns the exit code.
int runServe(const CoreOptions& options, std::optional<unsigned short> port);

// `kt508wx` with no subcommand: the desktop program (window, tray, single running copy).
// Returns the exit code.
int runDesktop(const CoreOptions& options, std::optional<unsigned short> port, int argc, char** argv);

}  // namespace kt::shell
