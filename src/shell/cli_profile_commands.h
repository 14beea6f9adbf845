// The profile commands: `profile list|switch|create|rename|delete|export|import|apps`. They work
// through the profile panel's own model: the same name rules and limits (20 characters, six
// profiles, the 1 MiB file), the same file format, and a switch that loads the profile into
// the mouse on the one road of writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "context/mouse_news.h"
#include "shell/cli_commands.h"

namespace kt::shell {

struct ProfileCommand {
  std::string action;  // list, switch, create, rename, delete, export, import, share
  std::string name;    // the profile (switch, rename, delete, export), the new name (create), on|off (share)
  std::string other;   // rename: the new name; export, import: the file (export: empty for stdout)
  bool yes = false;    // delete: without asking
  std::vector<std::string> addApps{};     // apps: the applications to name
  std::vector<std::string> removeApps{};  // apps: the applications to leave
};

int runProfileCommand(AppCore& core, const CliCommandOptions& options, const ProfileCommand& command);

// Makes the profile `name` (stored or shown name) the one in use as `profile switch` does,
// printing nothing on success; `previous` receives the stored name of the one in use before;
// `why` is what the running program's watchers hear.
int switchProfileQuietly(AppCore& core, const std::string& lang, const std::string& name, std::string* previous,
                         context::SwitchReason why);

}  // namespace kt::shell
