// `kt508wx run --profile NAME -- COMMAND [ARGS]`: a launcher for desktops that do not tell
// which window is in front (a game's launch option): the profile is in use on the mouse for
// as long as COMMAND runs, and the one in use before comes back when it ends. Meanwhile the
// running program's follower of the window in front is held (shell/service_socket.h), so the
// run's profile stays whatever has the focus; the follower resumes once the run is done.
#pragma once

#include <string>
#include <vector>

#include "shell/app_core.h"

namespace kt::shell {

struct RunCommand {
  std::string profile;
  std::vector<std::string> command;
};

// COMMAND's exit code (126 when it could not be started, 127 when it was not found); 1 when
// the profile could not be switched to, or back (said on stderr), 2 for a profile not named.
int runRunCommand(AppCore& core, const std::string& lang, const RunCommand& command);

// Runs `argv` (the program found through the PATH) with this process's standard streams and
// waits for it; what `runRunCommand` says it returns.
int runChildProcess(const std::vector<std::string>& argv);

}  // namespace kt::shell
