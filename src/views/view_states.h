// The TypeScript types of every view model's state, written from their descriptions: the
// pages import them (web/src/lib/view-states.ts holds this text, and a test fails when it
// differs; scripts/write-view-states writes it again).
#pragma once

#include <string>

namespace kt::views {

std::string viewStatesTypeScript();

}  // namespace kt::views
