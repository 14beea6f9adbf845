/*
 * Stateless helpers behind the tray: one looks up the quit text, one checks a command's arguments,
 * one fetches the icon.
 */
#include "shell/tray_shared.h"

#include "base/console.h"
#include "embedded/embedded_files.h"
#include "i18n/language_code.h"

namespace kt::shell {

std::string trayQuitLabel(std::string_view lang) { return std::string(i18n::trayQuitText(lang)); }

std::optional<std::string> trayLanguageCommand(const std::string& name, const nlohmann::json& args) {
  if (name != "update_tray_language") {
    logWarn("unknown shell command: " + name);
    return std::nullopt;
  }
  // {"lang": 5} and a bare "de" both give nothing here, without a warning.
  const auto lang = args.is_object() ? args.find("lang") : args.end();
  if (!args.is_object() || lang == args.end() || !lang->is_string()) return std::nullopt;
  return lang->get<std::string>();
}

std::string appIconBytes() {
  try {
    // A missing icon gives an empty string silently; only a damaged one is logged.
    return kt::embedded::readFile(kAppIconPath).value_or(std::string());
  } catch (const kt::embedded::EmbeddedFileError& e) {
    logError(std::string("the embedded application icon is damaged: ") + e.what());
    return {};
  }
}

}  // namespace kt::shell
