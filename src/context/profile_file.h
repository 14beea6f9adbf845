// The profile file: one stored profile and the product name it was exported from, as one line
// of JSON. Also the rules for profile names typed by the user, and the file name an export is
// offered under. Imported files are outside input: nothing here trusts their shape.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <vector>

#include "context/profile_record.h"
#include "view_limits.h"

namespace kt::context {

using Json = nlohmann::ordered_json;

// The largest profile file an import reads (shared with the pages: resources/view_limits.json).
inline constexpr std::size_t kMaxProfileFileBytes = limits::profileFileBytes;
// How many profiles a product may have, the onboard configuration included.
inline constexpr std::size_t kMaxProfiles = 6;
// In UTF-16 units, as the page's field counts.
inline constexpr std::size_t kMaxProfileNameLength = limits::profileNameLength;

// {"deviceModel":..., "profileData":...} without whitespace, the profile's members in their
// stored order. Text that is not valid UTF-8 is written with replacement characters.
std::string exportProfileText(const std::string& deviceModel, const Profile& profile);

// A file name for `displayName` + ".json" that every platform accepts and that can never
// name a folder: characters no file name may hold become "_", reserved device names get a
// leading "_", and over-long names are cut at a character boundary.
std::string profileFileName(std::string_view displayName);

enum class NameProblem {
  None,
  Empty,         // lengthNotAllowEmpty
  Length,        // lengthLimit
  SpecialChars,  // the fixed text kSpecialCharsText
  SameName,      // haveSameName (create) or isHave (rename)
};

enum class ImportProblem {
  None,
  Empty,         // empty text: nothing happens
  NotJson,       // not JSON (or nested beyond any profile): importFail / failTypeError
  MissingParts,  // no usable deviceModel or profileData: errorType
  OtherProduct,  // exported from another product name: notApplicable
  Unreadable,    // JSON of the right outline whose profile cannot be used: importFail / failTypeError
  NameRefused,   // a name the name rules refuse: importFail / the name problem's text
};

struct ImportedProfile {
  ImportProblem problem = ImportProblem::None;
  Profile profileData;                          // when problem is None: with a name
  NameProblem nameProblem = NameProblem::None;  // when problem is NameRefused
};

// Reads a profile file for the device named `deviceName`.
ImportedProfile readProfileFile(std::string_view text, const std::string& deviceName);

// `base`, or the first of base(1), base(2), ... that no profile of `profiles` is named.
std::string freeProfileName(const std::string& base, const std::vector<Profile>& profiles);

// Length in UTF-16 code units, as the name rules count it.
std::size_t utf16Length(std::string_view text);

// Control characters, and the characters that turn the direction of the text around them:
// no name holds them (profiles, macros), however it was made, since a name could then show
// as another or move a terminal's cursor.
bool hasUnsafeNameCharacter(std::string_view name);
// `name` as a terminal may print it: each such character as \u{XXXX}, a byte that is no
// UTF-8 as \xXX, a backslash doubled; everything else as it is.
std::string escapedName(std::string_view name);

// The fixed text of a name with a character no profile name may hold.
inline constexpr const char* kSpecialCharsText = "配置名称不能包含特殊字符";

// The rules for a new profile's name, tested in order.
NameProblem createNameProblem(std::string_view name, const std::vector<Profile>& profiles);
// The rules for renaming the profile at `position`, tested in order.
NameProblem renameNameProblem(std::string_view name, std::size_t position, const std::vector<Profile>& profiles);

}  // namespace kt::context
