// What the import notice says about a value the mouse cannot take: the setting or the button by
// the name the views give it ("DPI stage 2", "Left button"), the value and what the mouse takes.
#pragma once

#include <string>

#include "i18n/translator.h"
#include "model/write_gate.h"

namespace kt::views {

std::string importRefusalText(const device::WriteRefused& refused, const i18n::Translator& tr);

}  // namespace kt::views
