// An imported profile file: any bytes through the import's reading, for the simulated mouse's
// product name. What it accepts must be a profile the store and the views can take.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "context/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto imported = kt::context::readProfileFile(text, "KT508WX");
  if (imported.problem == kt::context::ImportProblem::None) {
    const auto& profile = imported.profileData;
    // The promise of ImportedProfile: a profile with a name.
    if (!profile.name) std::abort();
    // Exported again, as the export button would (bytes that are not UTF-8 must not throw).
    (void)kt::context::exportProfileText("KT508WX", profile);
    (void)kt::context::profileFileName(*profile.name);
  }
  return 0;
}
