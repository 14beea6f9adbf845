// What the Linux indicator and the Windows notification-area icon share: the menu's texts, the
// icon, and the views' command that changes the quit item's language.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace kt::shell {

inline constexpr const char* kTrayTitle = "KT508WX";
// The quit item's text for a language code (the language list's), the default language's for
// a code it does not list or before the views report one ("").
std::string trayQuitLabel(std::string_view lang = {});

// The language of a views' shell command "update_tray_language" ({"lang": "<code>"}); nothing
// for a malformed one, and nothing (with a warning) for any other command.
std::optional<std::string> trayLanguageCommand(const std::string& name, const nlohmann::json& args);

// Path of the icon in the embedded file table.
inline constexpr std::string_view kAppIconPath = "/icons/favicon.png";

// The embedded icon's PNG bytes; empty when the table lacks it or it does not decompress.
std::string appIconBytes();

}  // namespace kt::shell
