// Bash completion written from the command line's own definitions (the CLI11 app that parses
// the arguments), so it cannot drift from them: `kt508wx --bash-completion` prints it, the
// build writes it into the package.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kt::shell {

// A bash script defining the completion function of `kt508wx`: subcommands and options at each
// level of subcommands (the top level's options everywhere, since they fall through), the
// choices of an option whose value text lists them ("zh_CN|en_US"), and file or folder names
// for values named FILE or DIR.
std::string bashCompletion(const CLI::App& app);

// For a command line that did not parse: the nearest command to the first word that names no
// subcommand where one was expected ("dpi sett" -> "dpi set"), or nothing when none is close.
std::optional<std::string> nearestCommand(const CLI::App& app, const std::vector<std::string>& words);

}  // namespace kt::shell
