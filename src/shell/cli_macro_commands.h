// The macro library commands: `macro list`, `macro show NAME`, `macro add FILE`, `macro delete
// NAME`. They work through the macro library panel's own model, so a macro is added and deleted
// as the panel does it: the same checks (name, play mode, 32 macros, 4096 bytes of memory),
// the bindings kept in step, and the one checked upload of the library with its read-back.
#pragma once

#include <string>

#include "shell/cli_commands.h"

namespace kt::shell {

// Prints the macros (name, play mode) and the share of the macro memory they take.
int runMacroListCommand(AppCore& core, const CliCommandOptions& options);
// Prints one macro's events; with --json, the macro as the program stores it.
int runMacroShowCommand(AppCore& core, const CliCommandOptions& options, const std::string& name);
// Adds the macro in `file` (a JSON object as the program stores a macro: name, type, actions)
// and uploads the library. The file's checks are those of `macro upload`; the name's and the
// mode's those of the create dialog; a name the library has already is refused.
int runMacroAddCommand(AppCore& core, const std::string& file, const std::string& lang = {});
// Deletes the macro; bindings of it go back to their button's factory function.
int runMacroDeleteCommand(AppCore& core, const std::string& name, const std::string& lang = {});

}  // namespace kt::shell
