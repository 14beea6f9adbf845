#include "shell/cli_run_command.h"

#include <iostream>

#include "shell/cli_commands.h"
#include "shell/cli_profile_commands.h"
#include "shell/service_socket.h"

namespace kt::shell {

int runRunCommand(AppCore& core, const std::string& lang, const RunCommand& command) {
  // The running program's follower of the window in front leaves the mouse to us until the
  // profile before is back; then it follows what is in front again.
  const FollowerHold hold;
  std::string before;
  if (const int switched = switchProfileQuietly(core, lang, command.profile, &before, {"run", {}}); switched != kExitOk)
    return switched;
  const int exitCode = runChildProcess(command.command);
  // The command may have run for hours, and the mouse been unplugged and back meanwhile: the
  // switch back connects afresh.
  if (!before.empty() && switchProfileQuietly(core, lang, before, nullptr, {"returned", {}}) != kExitOk) {
    std::cerr << "kt508wx run: the profile \"" << before << "\" could not be put back\n";
    return exitCode == 0 ? kExitFailure : exitCode;
  }
  return exitCode;
}

}  // namespace kt::shell
