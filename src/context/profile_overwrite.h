// What the connect sequence found when the mouse held other bindings or settings than the
// active profile: the profile's earlier content (kept in the history too) beside what the
// mouse held, which the profile now has.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "context/profile_record.h"

namespace kt::context {

struct ProfileOverwrite {
  std::size_t profilePosition = 0;
  Profile stored;                                  // the profile before the mouse's bindings and settings went in
  std::vector<device::MouseKey> mouseKeys;         // what the mouse held (the merged bindings)
  std::optional<device::MouseConfig> mouseConfig;  // what the mouse held, when it was read
  std::vector<std::size_t> bindingPositions;       // positions whose function differs
  std::vector<std::string> settingFields;          // settings fields that differ, in the record's order

  bool empty() const { return bindingPositions.empty() && settingFields.empty(); }
};

// The differences between the stored profile and what the mouse held. A binding differs by its
// type or codes (names follow the language); a settings field only when both sides have it.
// dpi_flag is left out: it follows the stage count.
ProfileOverwrite compareWithProfile(std::size_t position, const Profile& stored,
                                    const std::optional<std::vector<device::MouseKey>>& mouseKeys,
                                    const std::optional<device::MouseConfig>& mouseConfig);

}  // namespace kt::context
