// The button assignment commands: `bind`, `bind BUTTON FUNCTION`, `bind reset [BUTTON]` and
// `bind --list-functions`. Functions are the rows of the assignment view's palettes (system
// functions, keyboard keys, commands) or a macro of the library ("macro:NAME"); names are
// taken in the command's language and always in English. Each returns the exit code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/mouse_records.h"
#include "i18n/translator.h"
#include "shell/cli_commands.h"

namespace kt::shell {

// A binding's name as the views show it: a macro's own name, every other name translated.
std::string shownBindingName(const device::MouseKey& key, const i18n::Translator& translator);

// The words BUTTON takes, from the catalogue ("right, middle, back, forward, 1-4"): every
// model's buttons whose function can change, then their positions.
std::string buttonWordsText();

// Prints the model's buttons and their functions.
int runBindCommand(AppCore& core, const CliCommandOptions& options);

// BUTTON: a word of buttonWordsText(), or the button's name in the views (either language).
int runBindSetCommand(AppCore& core, const CliCommandOptions& options, const std::string& button,
                      const std::string& function);

// Restores one button's factory function, or every button's (the mouse's own reset).
int runBindResetCommand(AppCore& core, const CliCommandOptions& options, const std::optional<std::string>& button);

// Prints what FUNCTION can be: every palette row, in the command's language and in English.
int runBindListFunctionsCommand(AppCore& core, const CliCommandOptions& options);

// What FUNCTION can be as the command's language names it, once each (for completion).
std::vector<std::string> functionNames(AppCore& core, const CliCommandOptions& options);

}  // namespace kt::shell
