// `history` lists what was kept before each destructive change (newest first, numbered from
// 1) and `restore N` puts entry N back, as the Others tab's History does.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "context/device_context.h"
#include "i18n/translator.h"
#include "shell/cli_commands.h"

namespace kt::shell {

int runHistoryCommand(AppCore& core, const CliCommandOptions& options);
int runRestoreCommand(AppCore& core, int number, bool yes, const std::string& lang);

// What `info` says when its connection replaced the active profile's bindings or settings
// with the mouse's (the profile's earlier content is history entry 1): the line, and its
// JSON ({profile, differences, text}). Nothing when the connection replaced nothing.
std::optional<std::string> profileReplacedLine(const context::DeviceContext& ctx, const i18n::Translator& translator);
std::optional<nlohmann::ordered_json> profileReplacedJson(const context::DeviceContext& ctx,
                                                          const i18n::Translator& translator);

}  // namespace kt::shell
