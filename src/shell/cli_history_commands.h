// `history` lists what was kept before each destructive change (newest first, numbered from
// 1) and `restore N` puts entry N back, as the Others tab's History does.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "context/device_context.h"
#include "i18n/translator.h"
#include "shell/cli_commands.h"
#include "views/device_page.h"

namespace kt::shell {

int runHistoryCommand(AppCore& core, const CliCommandOptions& options);
int runRestoreCommand(AppCore& core, int number, bool yes, const std::string& lang);

// `profile share on|off` on a connected page: on takes the profiles and macros of the model's
// other product name seen here before and keeps both in step; off stops that.
int runShareAction(views::DevicePage& page, bool on);
// The profile rows with the name the list is shared with (null: not shared).
nlohmann::ordered_json withSharing(views::DevicePage& page, nlohmann::ordered_json rows);

// What `info` says when its connection replaced the active profile's bindings or settings
// with the mouse's (the profile's earlier content is history entry 1): the line, and its
// JSON ({profile, differences, text}). Nothing when the connection replaced nothing.
std::optional<std::string> profileReplacedLine(const context::DeviceContext& ctx, const i18n::Translator& translator);
std::optional<nlohmann::ordered_json> profileReplacedJson(const context::DeviceContext& ctx,
                                                          const i18n::Translator& translator);

}  // namespace kt::shell
