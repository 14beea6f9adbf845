// Placeholders in texts: a name between double braces, "{{count}}".
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kt::i18n {

// Values by placeholder name, already formatted as text.
using TextValues = std::map<std::string, std::string, std::less<>>;

// Replaces each "{{name}}" (a name of letters, digits, "_" and ".", blanks around it allowed)
// by the value given under that name, as the pages do. A placeholder without a value, and an
// unclosed "{{", stay as written. Values are inserted once, as they are: braces inside a value
// are not read as placeholders, and nothing is escaped, since every text is drawn as text
// (pages, the tray, the terminal), never read as markup.
std::string fillPlaceholders(std::string_view text, const TextValues& values);

}  // namespace kt::i18n
