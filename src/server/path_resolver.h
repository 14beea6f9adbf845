// How a request target becomes a file of the embedded table. Only the table is ever consulted:
// a request path never reaches the file system.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kt::server {

// Decodes %XX escapes; a "%" not followed by two hex digits stays as it is. "+" is not a space
// in a path.
std::string percentDecode(std::string_view text);

// The path part of a request target (without query and fragment).
std::string_view targetPath(std::string_view target);
// The query of a request target without the "?" (empty when there is none).
std::string_view targetQuery(std::string_view target);

// The table key to serve for a request target: a trailing "/" is removed, the rest is
// percent-decoded, an empty path means "index.html", and the first of path, path + ".html",
// path + "/index.html", "index.html" that `exists` accepts wins. Keys carry a leading "/".
// Nothing when not even "/index.html" exists.
using FileExists = std::function<bool(std::string_view key)>;
std::optional<std::string> resolveRequestPath(std::string_view target, const FileExists& exists);

// The Content-Type for a table key, by its extension.
std::string_view contentTypeFor(std::string_view key);

}  // namespace kt::server
