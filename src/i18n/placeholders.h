// Placeholders in texts: a name between double braces, "{{count}}".
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kt::i18n {

// Values by placeholder name, already formatted as text.
using TextValues = std::map<std::string, std::string, std::less<>>;

// `text` with the characters that are special in markup (& < > " ') written as entities.
std::string escapeMarkup(std::string_view text);

// Replaces each "{{name}}" (blanks around the name allowed) by the markup-escaped value given
// under that name. A placeholder without a value, and an unclosed "{{", stay as written. Values
// are inserted once: braces inside a value are not read as placeholders.
std::string fillPlaceholders(std::string_view text, const TextValues& values);

}  // namespace kt::i18n
