// `keys`: the keyboard palette as the user's layout labels it.
#include <iostream>
#include <nlohmann/json.hpp>

#include "context/key_labels_setting.h"
#include "keys/key_codes.h"
#include "keys/key_tables.h"
#include "shell/cli_commands.h"
#include "views/keys/binding_rules.h"

namespace kt::shell {

// The layout named in the options wins over the stored choice, and the US layout serves when
// neither is there. The option is not stored, so it counts for this call only.
std::shared_ptr<const keys::KeyLayout> commandKeyLayout(AppCore& core, const CliCommandOptions& options) {
  if (!options.layout.empty()) return keys::KeyLayout::named(options.layout);
  if (auto chosen = context::loadKeyLabels(*core.store)) return keys::KeyLayout::named(*chosen);
  return keys::KeyLayout::us();
}

int runKeysCommand(AppCore& core, const CliCommandOptions& options) {
  const auto layout = commandKeyLayout(core, options);
  // The key code of each keyboard usage as keyboard events name it ("KeyY").
  std::map<int, std::string_view> webCodes;
  // Names without a key code are left out. emplace keeps the first entry, so if two web codes lead
  // to one key code, the earlier one in the table is shown.
  for (const auto& [webCode, name] : keys::webCodeKeys())
    if (const auto code = keys::keyCodeByName(name)) webCodes.emplace(*code, webCode);
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& group : keys::newKeyInfos().keyboard)
    for (const auto& row : group.keycodes) {
      const auto code = webCodes.find(row.code2);
      // The map is keyed by code2 alone, so type and code1 must be tested too; otherwise a
      // different kind of row with the same code2 would be listed as that key.
      if (row.type != views::BindingType::Keyboard || row.code1 != 0 || code == webCodes.end()) continue;
      out.push_back({{"code", code->second},
                     {"label", views::keyboardLabel(*layout, row.type, row.code1, row.code2).value_or(row.name)}});
    }
  if (options.json) {
    std::cout << out.dump(2) << "\n";
    return kExitOk;
  }
  for (const auto& key : out)
    std::cout << key["code"].get<std::string>() << "  " << key["label"].get<std::string>() << "\n";
  return kExitOk;
}

}  // namespace kt::shell
