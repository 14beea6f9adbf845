#include "views/view_states.h"

#include "context/device_context.h"
#include "records/settings_description.h"
#include "views/frame/frame_view_model.h"
#include "views/frame/home_view_model.h"
#include "views/keys/button_assignment_view_model.h"
#include "views/keys/macro_editor_view_model.h"
#include "views/keys/macro_library_view_model.h"
#include "views/settings/app_rules_view_model.h"
#include "views/settings/dpi_view_model.h"
#include "views/settings/history_view_model.h"
#include "views/settings/other_settings_view_model.h"
#include "views/settings/performance_view_model.h"
#include "views/settings/profile_overwrite_view_model.h"
#include "views/settings/profile_view_model.h"
#include "views/settings/share_view_model.h"

namespace kt::views {

namespace {

// The settings record's type, from its description: a stored record may lack any field, and
// keeps the members this program does not know.
void writeSettingsTypeScript(TsTypes& types) {
  std::string body;
  for (const auto& field : device::settingsFields())
    body += "  // " + std::string(field.title) + (field.written ? "" : " (read, never written)") + "\n  " +
            std::string(field.name) + "?: number;\n";
  types.add(device::MouseConfig::tsName, std::string("export interface ") + device::MouseConfig::tsName + " {\n" +
                                             body + "  [member: string]: unknown;\n}\n");
}

}  // namespace

std::string viewStatesTypeScript() {
  TsTypes types;
  writeSettingsTypeScript(types);
  context::DeviceContext::writeTypeScript(types);
  HomeViewModel::description().writeTypeScript(types);
  FrameViewModel::description().writeTypeScript(types);
  ButtonAssignmentViewModel::description().writeTypeScript(types);
  MacroEditorViewModel::description().writeTypeScript(types);
  MacroLibraryViewModel::description().writeTypeScript(types);
  DpiViewModel::description().writeTypeScript(types);
  PerformanceViewModel::description().writeTypeScript(types);
  OtherSettingsViewModel::description().writeTypeScript(types);
  HistoryViewModel::description().writeTypeScript(types);
  ProfileViewModel::description().writeTypeScript(types);
  AppRulesViewModel::description().writeTypeScript(types);
  ProfileOverwriteViewModel::description().writeTypeScript(types);
  ShareViewModel::description().writeTypeScript(types);
  return "// Written from the state descriptions of the view models (src/views/) by\n"
         "// scripts/write-view-states; a test fails when this file differs. Do not edit it by hand.\n"
         "import type { Macro, MouseKey, StoredProfile, PaletteId } from \"./record-types\";\n\n" +
         types.text();
}

}  // namespace kt::views
