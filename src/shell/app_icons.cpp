/*
 * Looks the applications up one by one, keeping an empty text where none is found, so icons[i]
 * belongs to apps[i].
 */
#include "shell/app_icons.h"

namespace kt::shell {

std::vector<std::string> appIconDataUrls(const std::vector<std::string>& apps) {
  std::vector<std::string> icons;
  icons.reserve(apps.size());
  for (const auto& app : apps) icons.push_back(appIconDataUrl(app));
  return icons;
}

}  // namespace kt::shell
