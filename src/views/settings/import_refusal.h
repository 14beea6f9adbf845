// What the import notice says about a value the mouse cannot take: the setting or the button by
// the name the views give it ("DPI stage 2", "Left button"), the value and what the mouse takes.
#pragma once

#include <string>
#include <vector>

#include "i18n/translator.h"
#include "model/device_catalog.h"
#include "model/write_gate.h"

namespace kt::views {

// `buttons`: the model's (the catalogue's), which name "button N".
std::string importRefusalText(const device::WriteRefused& refused, const i18n::Translator& tr,
                              const std::vector<device::ModelButton>& buttons);

}  // namespace kt::views
