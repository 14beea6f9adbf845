/*
 * Fills placeholders in a single pass from left to right, copying the text between them and
 * stepping past each one, so inserted values are not scanned again.
 */
#include "i18n/placeholders.h"

#include <cctype>

namespace kt::i18n {

namespace {

std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool isName(std::string_view name) {
  if (name.empty()) return false;
  // Taken as unsigned char because std::isalnum is undefined for negative values.
  for (const unsigned char c : name)
    if (!(std::isalnum(c) || c == '_' || c == '.')) return false;
  return true;
}

}  // namespace

std::string fillPlaceholders(std::string_view text, const TextValues& values) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto open = text.find("{{", pos);
    if (open == std::string_view::npos) break;
    // The nearest "}}" closes the placeholder. In "{{a {{b}}" the name is read as "a {{b", which
    // is no valid name, so the whole stretch stays as written.
    const auto close = text.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    const auto name = trimBlanks(text.substr(open + 2, close - open - 2));
    if (const auto it = isName(name) ? values.find(name) : values.end(); it != values.end()) {
      out += it->second;
    } else {
      out.append(text.substr(open, close + 2 - open));
    }
    pos = close + 2;
  }
  // Copies the tail, including an unclosed "{{".
  out.append(text.substr(pos));
  return out;
}

}  // namespace kt::i18n
