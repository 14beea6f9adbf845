/*
 * Takes a library's text through a fixed order of checks and stops at the first that fails, whose
 * message becomes the string of the returned variant. The text is screened before it is parsed, a
 * LibraryPlace follows the parser so that a number too large can be located, and delays, count and
 * image size are checked on the finished records.
 */
#include "context/macro_library_file.h"

#include <nlohmann/json.hpp>

#include "base/json_input.h"
#include "protocol/macro_image.h"
#include "records/macro_delays.h"
#include "records/record_fields.h"

namespace kt::context {

namespace {

using Json = nlohmann::ordered_json;

// Where the parser is in a library: the macro and the event it last began, so that a number
// the parser cannot hold is named by its place.
struct LibraryPlace {
  // Both positions count from zero, with -1 for none begun; text() adds one, so macro 1 named "A"
  // at event 0 reads: macro 2 ("A"), event 1.
  int macro = -1;
  int event = -1;
  std::string name;
  bool nameNext = false;

  std::string text() const {
    if (macro < 0) return "";
    std::string out = "macro " + std::to_string(macro + 1) + (name.empty() ? "" : " (\"" + name + "\")");
    if (event >= 0) out += ", event " + std::to_string(event + 1);
    return out;
  }
};

}  // namespace

std::variant<std::vector<device::Macro>, std::string> macroLibraryFromText(std::string_view content,
                                                                           const std::string& file) {
  // Comes first so that neither a NUL byte nor excessive nesting reaches the parser.
  switch (jsonTextProblem(content)) {
    case JsonTextProblem::Nul: return "\"" + file + "\" is not JSON: it holds a NUL byte";
    case JsonTextProblem::TooDeep:
      return "\"" + file + "\" is not a macro library: it nests deeper than " + std::to_string(kMaxJsonNesting) +
             " levels";
    case JsonTextProblem::None: break;
  }
  Json json;
  LibraryPlace place;
  // Depth 1: a macro; 2: its members; 3: an event of its actions.
  auto follow = [&place](int depth, Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    // A new macro clears the event and the name, so a bad number that stands before the macro's
    // name is placed by position alone.
    if (event == E::object_start && depth == 1) place = LibraryPlace{place.macro + 1, -1, "", false};
    else if (event == E::object_start && depth == 3) ++place.event;
    else if (event == E::key && depth == 2) place.nameNext = parsed == "name";
    else if (event == E::value && depth == 2 && place.nameNext && parsed.is_string())
      place.name = parsed.get<std::string>();
    // True keeps the value: the callback only watches and drops nothing from the result.
    return true;
  };
  // out_of_range derives from exception, so its handler must stand first, or a number too large
  // would be reported as text that is not JSON.
  try {
    json = Json::parse(content, follow);
  } catch (const Json::out_of_range& e) {
    // A number too large for a double (1e400).
    const auto where = place.text();
    return "\"" + file + "\" is not a macro library: " + (where.empty() ? "" : where + ": ") +
           "a number is too large (" + e.what() + ")";
  } catch (const Json::exception& e) { return "\"" + file + "\" is not JSON: " + e.what(); }
  std::vector<device::Macro> library;
  try {
    library = device::macroLibraryFromJson(json);
  } catch (const device::RecordFormatError& e) {
    return "\"" + file + "\" is not a macro library (a JSON array of macros): " + e.what();
  }
  if (auto problem = device::macroDelayProblem(library)) return "\"" + file + "\": " + problem->message();
  if (library.size() > device::kMacroTableEntries)
    return "the macro library holds at most " + std::to_string(device::kMacroTableEntries) + " macros; \"" + file +
           "\" has " + std::to_string(library.size());
  try {
    device::checkMacroImageFits(device::macroImageSize(library), 0);
  } catch (const device::MacroImageTooLarge& e) { return e.what(); }
  return library;
}

}  // namespace kt::context
