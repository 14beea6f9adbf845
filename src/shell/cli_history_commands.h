// `history` lists what was kept before each destructive change (newest first, numbered from
// 1) and `restore N` puts entry N back, as the Others tab's History does.
#pragma once

#include "shell/cli_commands.h"

namespace kt::shell {

int runHistoryCommand(AppCore& core, const CliCommandOptions& options);
int runRestoreCommand(AppCore& core, int number, bool yes, const std::string& lang);

}  // namespace kt::shell
