// The settings commands of the DPI and performance views: `dpi`, `dpi set`, `dpi select`,
// `perf`, `perf set`. Each connects to the first listed mouse, changes it through the device
// context's one road of writes (the write gate, the context, the active profile, the mouse)
// and returns the process exit code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/cli_commands.h"

namespace kt::shell {

// Prints the stages in use, the selected stage (from 1) and the model's DPI range.
int runDpiCommand(AppCore& core, const CliCommandOptions& options);

// `values` as typed ("800,1600,3200"): 1 to 6 whole numbers, which become the stages in use
// (sorted ascending, as the DPI view sorts them) and their count. `select` (from 1) chooses a
// stage of the new list; without it the selection stays, within the new count. Values
// outside the model's range are refused with exit code 2 before anything is sent.
int runDpiSetCommand(AppCore& core, const std::string& values, std::optional<int> select, const std::string& lang = {});
int runDpiSelectCommand(AppCore& core, int stage, const std::string& lang = {});

// Prints sleep, wheel direction, wake-up and report rate.
int runPerfCommand(AppCore& core, const CliCommandOptions& options);

// `assignments` as typed, any of perfSetHelp()'s, each at most once.
int runPerfSetCommand(AppCore& core, const std::vector<std::string>& assignments, const std::string& lang = {});

// What `perf set` takes, from the settings' description and the catalogue's own model:
// "sleep=1-100|never scroll=forward|reverse wake=click|move rate=125|250|500|1000".
std::string perfSetHelp();
// `perf --json`'s shape, the same way.
std::string perfJsonHelp();

// The factory reset of the "others" view: the model's layout, DPI stages, settings and
// bindings, in the mouse and the active profile. Asks first on a terminal; `yes` skips that.
int runFactoryResetCommand(AppCore& core, bool yes, const std::string& lang = {});

}  // namespace kt::shell
