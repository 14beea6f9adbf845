/*
 * Sets a stored profile beside what the mouse held and lists where the two differ, pairing
 * bindings by their `index` and not by their place in the list.
 */
#include "context/profile_overwrite.h"

namespace kt::context {

namespace {

// A missing type or code counts as 0, so a record without code3 equals one that stores 0 there.
bool sameFunction(const device::MouseKey& a, const device::MouseKey& b) {
  return a.type.value_or(0) == b.type.value_or(0) && a.code1.value_or(0) == b.code1.value_or(0) &&
         a.code2.value_or(0) == b.code2.value_or(0) && a.code3.value_or(0) == b.code3.value_or(0);
}

}  // namespace

ProfileOverwrite compareWithProfile(std::size_t position, const Profile& stored,
                                    const std::optional<std::vector<device::MouseKey>>& mouseKeys,
                                    const std::optional<device::MouseConfig>& mouseConfig) {
  ProfileOverwrite out;
  out.profilePosition = position;
  out.stored = stored;
  if (mouseKeys) out.mouseKeys = *mouseKeys;
  out.mouseConfig = mouseConfig;
  if (mouseKeys && stored.mouseKeys) {
    // What is noted is the place in the mouse's list, not the `index` value. A binding that only
    // one side has is not reported.
    for (std::size_t p = 0; p < mouseKeys->size(); ++p) {
      const auto& onMouse = (*mouseKeys)[p];
      for (const auto& here : *stored.mouseKeys)
        if (here.index == onMouse.index && !sameFunction(here, onMouse)) out.bindingPositions.push_back(p);
    }
  }
  if (mouseConfig && stored.defaultConfig) {
    for (auto name : device::MouseConfig::fieldNames()) {
      if (name == "dpi_flag") continue;
      const auto& here = *stored.defaultConfig->field(name);
      const auto& onMouse = *mouseConfig->field(name);
      if (here && onMouse && *here != *onMouse) out.settingFields.emplace_back(name);
    }
  }
  return out;
}

}  // namespace kt::context
