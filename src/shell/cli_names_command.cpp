// `--complete-names functions|profiles`: the names the shell's completion offers, one a line.
// Read from the store and the palettes only: pressing Tab never opens or writes the mouse.
#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>

#include "context/profile_record.h"
#include "context/profile_store.h"
#include "i18n/translator.h"
#include "shell/cli_bind_commands.h"
#include "shell/cli_connect.h"

namespace kt::shell {

namespace {

// The stored profiles of every product, as `profile list` names them.
std::vector<std::string> profileNames(AppCore& core, const CliCommandOptions& options) {
  const i18n::Translator lang(commandLanguage(core, options.lang));
  const auto prefix = context::ProfileStore::keyFor("");
  std::vector<std::string> names;
  for (const auto& key : core.store->keysStartingWith(prefix)) {
    // The copies kept aside are not the user's profiles.
    if (key.find(".corrupt") != std::string::npos) continue;
    const auto text = core.store->get(key);
    const auto list = nlohmann::ordered_json::parse(text.value_or(""), nullptr, false);
    if (!list.is_array()) continue;
    try {
      for (const auto& profile : context::profileListFromJson(list)) {
        if (profile.nameText().empty()) continue;
        auto name = lang.t(profile.nameText());
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
      }
    } catch (const std::exception&) {
      // A list the profile panel would not read either offers nothing.
    }
  }
  // A product with nothing stored yet has the built-in profile.
  if (names.empty())
    for (const auto& profile : context::builtinProfileList()) names.push_back(lang.t(profile.nameText()));
  return names;
}

}  // namespace

int runNamesCommand(AppCore& core, const CliCommandOptions& options, const std::string& kind) {
  const auto names = kind == "functions" ? functionNames(core, options) : profileNames(core, options);
  for (const auto& name : names)
    // A name over two lines would be two names to the shell.
    if (name.find('\n') == std::string::npos) std::cout << name << "\n";
  return kExitOk;
}

}  // namespace kt::shell
