// JSON that comes from outside the program (a page's message, a file the user chose) is checked
// as text before the parser sees it: the parser takes a NUL byte for the end of its input, so
// "123\0anything" would read as 123, and deep nesting would reach the recursive parts of the JSON
// library (copies, comparisons, conversions, writing) with a stack as deep as the text.
#pragma once

#include <cstddef>
#include <string_view>

namespace kt {

// Nothing the program reads or stores nests nearly this deep (a profile holds four levels).
inline constexpr std::size_t kMaxJsonNesting = 64;

// The deepest nesting of arrays and objects in `text` (brackets inside strings do not count);
// the count stops at the first level past `limit`.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit);

enum class JsonTextProblem { None, Nul, TooDeep };

// What keeps `text` from being handed to the parser, if anything. A NUL byte has no place in
// JSON text (inside a string it must be written as \u0000).
JsonTextProblem jsonTextProblem(std::string_view text, std::size_t maxDepth = kMaxJsonNesting);

// `text` parsed, or a discarded value when it is not one JSON value alone (trailing bytes, NUL
// included) or nests deeper than `maxDepth`. Never throws.
template <class Json>
Json parseOutsideJson(std::string_view text, std::size_t maxDepth = kMaxJsonNesting) {
  if (jsonTextProblem(text, maxDepth) != JsonTextProblem::None) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace kt
