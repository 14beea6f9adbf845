// The two long-running faces of the program beside the command line.
#pragma once

#include <optional>

#include "shell/app_core.h"

namespace kt::shell {

// `kt508wx --serve`: the core and the loopback server without a window. Prints the one URL
// that carries the token and runs until SIGINT/SIGTERM. Returns the exit code.
int runServe(const CoreOptions& options, std::optional<unsigned short> port);

// `kt508wx` with no subcommand: the desktop program (window, tray, single running copy).
// Returns the exit code. `argv` is the whole command line, which the face may run again.
using DesktopFace = int (*)(const CoreOptions& options, std::optional<unsigned short> port, int argc, char** argv);

// The desktop face linked into this executable: the window itself (desktop_app.cpp, the
// Windows face), the start of kt508wx-desktop (desktop_launch_linux.cpp) or a word that this
// build has none (desktop_unavailable.cpp).
int runDesktop(const CoreOptions& options, std::optional<unsigned short> port, int argc, char** argv);

}  // namespace kt::shell
