// The macro library file of `kt508wx macro upload`: any bytes through the command's checks.
// An accepted library must build a macro image that fits the macro memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "protocol/macro_image.h"
#include "context/macro_library_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto result = kt::context::macroLibraryFromText(text, "library.json");
  if (auto* library = std::get_if<std::vector<kt::device::Macro>>(&result)) {
    if (library->size() > kt::device::kMacroTableEntries) std::abort();
    // What the upload builds next; the checks have already made sure it fits.
    for (const auto& macro : *library) (void)kt::device::macroEvents(macro);
    const auto image = kt::device::buildMacroImage(*library);
    if (image.size() > kt::device::kMacroMemorySize) std::abort();
  } else if (std::get<std::string>(result).empty()) {
    std::abort();  // a refusal always says why
  }
  return 0;
}
