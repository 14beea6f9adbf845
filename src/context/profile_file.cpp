/*
 * Writes one profile as the text of an export file, reads such text back, and judges the names a
 * profile may take. The name handling rests on one UTF-8 decoder that cuts text into code points
 * with their byte ranges, so measuring, cutting and escaping agree on where a character begins,
 * even in broken text. Reading an import checks from the outside in, stops at the first problem
 * and fills in the profile only after the last check. No state is kept between calls: the caller
 * passes the profile list that names are compared with.
 */
#include "context/profile_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <vector>

#include "base/json_input.h"

namespace kt::context {

namespace {

// Decodes UTF-8 into code points; a byte that starts no valid sequence counts as itself.
struct CodePoint {
  // The code point, or the raw byte when it starts no valid sequence. A length of 1 with a value
  // of 0x80 or more can only be such a stray byte; profileFileName and escapedName tell it apart
  // that way.
  char32_t value;
  std::size_t offset;
  std::size_t length;
};

// Takes the payload bits of the lead byte, then six bits from each continuation byte: E2 82 AC
// gives 0x02, then 0x82, then 0x20AC.
std::vector<CodePoint> codePoints(std::string_view text) {
  std::vector<CodePoint> out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of the text is refused here, before the loop below could read
    // past the end.
    bool valid = len > 0 && i + len <= text.size();
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; valid && k < len; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Only one byte is passed over, so a good character after a broken lead byte is still found:
    // C3 41 gives the stray byte C3, then "A".
    if (!valid) {
      out.push_back({b, i, 1});
      ++i;
      continue;
    }
    out.push_back({cp, i, len});
    i += len;
  }
  return out;
}

// The blanks a name is trimmed of: white space and line terminators.
bool isBlank(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

// What no profile name holds, however it was made: control characters, and the characters
// that turn the direction of the text around them (a name could then show as another).
bool isUnsafeInName(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The wider set, asked for by createNameProblem alone. Renaming and importing test isUnsafeInName
// only, so "a/b" is refused for a new profile but passes as a new name for an existing one.
bool isForbiddenInName(char32_t c) {
  return isUnsafeInName(c) || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' || c == '|' ||
         c == '?' || c == '*';
}

// `except` leaves out the profile being renamed, which would otherwise clash with its own name.
bool hasName(const std::vector<Profile>& profiles, std::string_view name,
             std::optional<std::size_t> except = std::nullopt) {
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    if (except && *except == i) continue;
    if (profiles[i].name == name) return true;
  }
  return false;
}

// How deep arrays and objects nest, strings skipped; stops counting past `limit`.
// Members that are missing or that a script would read as false: null, false, 0, "".
bool isFalsy(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end()) return true;
  const auto& v = *it;
  // Empty arrays and objects count as present: a profileData of {} gets past this test and is
  // turned down later, as Unreadable, for want of a name.
  return v.is_null() || (v.is_boolean() && !v.get<bool>()) || (v.is_number() && v.get<double>() == 0) ||
         (v.is_string() && v.get_ref<const std::string&>().empty());
}

// Bytes of a file name before ".json"; file systems take 255.
constexpr std::size_t kMaxFileNameBytes = 200;

}  // namespace

std::string exportProfileText(const std::string& deviceModel, const Profile& profile) {
  Json document = Json::object();
  document["deviceModel"] = deviceModel;
  document["profileData"] = profile;
  // The replace handler matters: with the default one, dump throws on text that is not valid
  // UTF-8.
  return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string profileFileName(std::string_view displayName) {
  std::string name;
  for (const auto& cp : codePoints(displayName)) {
    // The ASCII test has to come before the cast to char, which keeps only the low byte: U+013C
    // would otherwise pass for "<" (0x3C).
    if (cp.value < 0x20 || cp.value == 0x7F ||
        (cp.value < 0x80 &&
         std::string_view("<>:\"/\\|?*").find(static_cast<char>(cp.value)) != std::string_view::npos)) {
      name += '_';
      continue;
    }
    // A character goes in whole or not at all: at 199 bytes, one of two bytes would make 201, so
    // the name ends there.
    if (name.size() + cp.length > kMaxFileNameBytes) break;
    if (cp.length == 1 && cp.value >= 0x80) {
      name += '_';  // a stray byte that is not UTF-8
      continue;
    }
    name.append(displayName.substr(cp.offset, cp.length));
  }
  // Trailing dots and blanks vanish from names on some systems ("." and ".." name folders).
  for (auto it = name.rbegin(); it != name.rend() && (*it == '.' || *it == ' '); ++it) *it = '_';
  // Reached with nothing only for an empty displayName, which would otherwise give a file called
  // just ".json".
  if (name.empty()) name = "_";
  // Device names are reserved whatever follows the first dot.
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
  static const std::array<std::string_view, 4> reserved = {"CON", "PRN", "AUX", "NUL"};
  // The stem is in upper case by now, so "com1.old" is caught through COM1 and becomes
  // "_com1.old.json"; "com10" has five characters and stays as it is.
  bool isReserved = std::find(reserved.begin(), reserved.end(), stem) != reserved.end() ||
                    (stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) &&
                     std::isdigit(static_cast<unsigned char>(stem[3])));
  if (isReserved) name = "_" + name;
  return name + ".json";
}

// Failures are reported in `problem`, with profileData left as a default Profile. The model must
// equal deviceName exactly, case included.
ImportedProfile readProfileFile(std::string_view text, const std::string& deviceName) {
  ImportedProfile out;
  if (text.empty()) {
    out.problem = ImportProblem::Empty;
    return out;
  }
  Json document = parseOutsideJson<Json>(text);
  if (document.is_discarded()) {
    out.problem = ImportProblem::NotJson;
    return out;
  }
  if (!document.is_object() || isFalsy(document, "deviceModel") || isFalsy(document, "profileData")) {
    out.problem = ImportProblem::MissingParts;
    return out;
  }
  const auto& model = document["deviceModel"];
  if (!model.is_string() || model.get_ref<const std::string&>() != deviceName) {
    out.problem = ImportProblem::OtherProduct;
    return out;
  }
  auto& data = document["profileData"];
  if (!data.is_object() || !data.contains("name") || !data["name"].is_string()) {
    out.problem = ImportProblem::Unreadable;
    return out;
  }
  // The name follows the rule every profile name follows.
  const auto& name = data["name"].get_ref<const std::string&>();
  const auto length = utf16Length(name);
  if (length < 1 || length > kMaxProfileNameLength || hasUnsafeNameCharacter(name)) {
    out.problem = ImportProblem::NameRefused;
    // Same order as the condition above: whatever is neither empty nor too long must have failed
    // for an unsafe character.
    out.nameProblem = length < 1                       ? NameProblem::Empty
                      : length > kMaxProfileNameLength ? NameProblem::Length
                                                       : NameProblem::SpecialChars;
    return out;
  }
  // Bindings of an unreadable shape do not fail the import: from_json leaves mouseKeys unset and
  // keeps the raw member in `source`.
  out.profileData = data.get<Profile>();
  return out;
}

// With "A" and "A(1)" taken, "A" gives "A(2)". The loop needs no bound: the candidates all differ,
// so one is free by the time the number is one past the count of profiles.
std::string freeProfileName(const std::string& base, const std::vector<Profile>& profiles) {
  if (!hasName(profiles, base)) return base;
  for (std::size_t i = 1;; ++i) {
    const auto number = "(" + std::to_string(i) + ")";
    // A long name gives up its last characters so that the number fits the length limit.
    std::string stem = base;
    // The number is plain ASCII, so its byte count is also its UTF-16 length. Erasing from the
    // last code point's offset never leaves half a character behind.
    while (!stem.empty() && utf16Length(stem) + number.size() > kMaxProfileNameLength)
      stem.erase(codePoints(stem).back().offset);
    auto candidate = stem + number;
    if (!hasName(profiles, candidate)) return candidate;
  }
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  // Code points from 0x10000 up take a surrogate pair, so "a" followed by U+1F600 counts 3. A
  // stray byte counts 1.
  for (const auto& cp : codePoints(text)) units += cp.value >= 0x10000 ? 2 : 1;
  return units;
}

bool hasUnsafeNameCharacter(std::string_view name) {
  auto points = codePoints(name);
  return std::any_of(points.begin(), points.end(), [](const CodePoint& cp) { return isUnsafeInName(cp.value); });
}

std::string escapedName(std::string_view name) {
  std::string out;
  for (const auto& cp : codePoints(name)) {
    const bool invalidByte = cp.length == 1 && cp.value >= 0x80;
    if (!invalidByte && !isUnsafeInName(cp.value) && cp.value != '\\') {
      out.append(name.substr(cp.offset, cp.length));
      continue;
    }
    if (cp.value == '\\') {
      out += "\\\\";
      continue;
    }
    char code[16];
    if (invalidByte) std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(cp.value));
    else std::snprintf(code, sizeof code, "\\u{%X}", static_cast<unsigned>(cp.value));
    out += code;
  }
  return out;
}

NameProblem createNameProblem(std::string_view name, const std::vector<Profile>& profiles) {
  auto points = codePoints(name);
  // True for a name without characters as well, so empty text is reported as Empty and not as
  // Length. The name is judged as given, not trimmed.
  bool allBlank = std::all_of(points.begin(), points.end(), [](const CodePoint& cp) { return isBlank(cp.value); });
  if (allBlank) return NameProblem::Empty;
  auto length = utf16Length(name);
  if (length < 1 || length > kMaxProfileNameLength) return NameProblem::Length;
  if (std::any_of(points.begin(), points.end(), [](const CodePoint& cp) { return isForbiddenInName(cp.value); }))
    return NameProblem::SpecialChars;
  if (hasName(profiles, name)) return NameProblem::SameName;
  return NameProblem::None;
}

// The clash is tested first, so a name both taken and too long gives SameName. Empty text gives
// Length here, where createNameProblem gives Empty.
NameProblem renameNameProblem(std::string_view name, std::size_t position, const std::vector<Profile>& profiles) {
  if (hasName(profiles, name, position)) return NameProblem::SameName;
  auto length = utf16Length(name);
  if (length < 1 || length > kMaxProfileNameLength) return NameProblem::Length;
  if (hasUnsafeNameCharacter(name)) return NameProblem::SpecialChars;
  return NameProblem::None;
}

}  // namespace kt::context
