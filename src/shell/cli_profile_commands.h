// The profile commands: `profile list|switch|create|rename|delete|export|import`. They work
// through the profile panel's own model: the same name rules and limits (20 characters, six
// profiles, the 1 MiB file), the same file format, and a switch that loads the profile into
// the mouse on the one road of writes.
#pragma once

#include <optional>
#include <string>

#include "shell/cli_commands.h"

namespace kt::shell {

struct ProfileCommand {
  std::string action;  // list, switch, create, rename, delete, export, import, share
  std::string name;    // the profile (switch, rename, delete, export), the new name (create), on|off (share)
  std::string other;   // rename: the new name; export, import: the file (export: empty for stdout)
  bool yes = false;    // delete: without asking
};

int runProfileCommand(AppCore& core, const CliCommandOptions& options, const ProfileCommand& command);

}  // namespace kt::shell
