// The picture of an application for the list of open windows: the icon its desktop entry
// names ("<app>.desktop" in the data folders), or the icon theme's icon of its own name, as a
// data: URL the page shows as it is. Only names that are plain file names are looked up, and
// only PNG or SVG files of modest size are read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kt::shell {

// Empty when none is found (and on Windows, which has no desktop entries).
std::string appIconDataUrl(std::string_view app);
// One for each of `apps`, in order.
std::vector<std::string> appIconDataUrls(const std::vector<std::string>& apps);

}  // namespace kt::shell
