// The subcommands that speak to the mouse through its command set: `info`, `macro upload`,
// `macro dump`. Each connects to the first listed mouse and returns the process exit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/macro_records.h"
#include "shell/cli_commands.h"

namespace kt::shell {

// Prints connection mode, firmware version, battery, the five bindings and the settings.
int runInfoCommand(AppCore& core, const CliCommandOptions& options);

// Uploads the macro library in `file` (a JSON array of macros). A file that is not such an
// array, or a library that does not fit the macro memory, gives exit code 2 before anything
// is sent.
int runMacroUploadCommand(AppCore& core, const std::string& file);

// A file the user named: its text, or why it cannot be used (missing, unreadable, larger than
// `maxSize`, which `what` names).
struct UserFile {
  std::string text;
  std::string problem;  // empty: the text is there
};
UserFile readUserFile(const std::string& file, std::uintmax_t maxSize, const std::string& what);

// Prints the whole macro memory as lower-case hex, 64 bytes a line. A read with pieces that
// got no answer prints nothing and gives exit code 1.
int runMacroDumpCommand(AppCore& core, const CliCommandOptions& options = {});

}  // namespace kt::shell
