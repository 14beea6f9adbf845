/*
 * Answers every name with an empty string, meaning no icon.
 */
#include "shell/app_icons.h"

namespace kt::shell {

std::string appIconDataUrl(std::string_view) { return {}; }

}  // namespace kt::shell
