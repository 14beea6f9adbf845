#include "views/view_states.h"

#include "context/device_context.h"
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

std::string viewStatesTypeScript() {
  TsTypes types;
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
         "import type { Macro, MouseConfig, MouseKey, StoredProfile, PaletteId } from \"./record-types\";\n\n" +
         types.text();
}

}  // namespace kt::views
