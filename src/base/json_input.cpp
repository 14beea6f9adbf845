/*
 * Scans JSON text in one pass, without recursion, to find a NUL byte or too deep nesting before
 * parsing.
 */
#include "base/json_input.h"

#include <algorithm>

namespace kt {

std::size_t jsonNestingDepth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // With a limit of 64, the 65th open bracket returns 65, which jsonTextProblem reports as
      // TooDeep.
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) --depth;
  }
  return deepest;
}

JsonTextProblem jsonTextProblem(std::string_view text, std::size_t maxDepth) {
  if (text.find('\0') != std::string_view::npos) return JsonTextProblem::Nul;
  if (jsonNestingDepth(text, maxDepth) > maxDepth) return JsonTextProblem::TooDeep;
  return JsonTextProblem::None;
}

}  // namespace kt
