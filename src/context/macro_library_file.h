// A macro library file as a user hands it to `macro upload` (or one macro, wrapped, to
// `macro add`): its text through every check the mouse needs (JSON, records, delays, the 32
// macros of the table, the memory) before anything is sent.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/macro_records.h"

namespace kt::context {

// The library in `content`, the text of `file` (named in the messages), or the message for
// the user. Also what the library fuzz target reads.
std::variant<std::vector<device::Macro>, std::string> macroLibraryFromText(std::string_view content,
                                                                           const std::string& file);

}  // namespace kt::context
