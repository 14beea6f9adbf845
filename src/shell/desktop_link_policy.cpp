#include "shell/desktop_link_policy.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace kt::shell {

namespace {
std::string lowerScheme(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}
}  // namespace

bool isAppOrigin(std::string_view uri, unsigned short port) {
  // A full parser, so that tricks such as "http://127.0.0.1:80@elsewhere/" are not taken
  // for our origin.
  const std::string text(uri);
  GUri* parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  const bool same = scheme && g_ascii_strcasecmp(scheme, "http") == 0 && host &&
                    std::string_view(host) == "127.0.0.1" && g_uri_get_port(parsed) == port &&
                    g_uri_get_userinfo(parsed) == nullptr;
  g_uri_unref(parsed);
  return same;
}

bool isExternalScheme(std::string_view uri) {
  static constexpr std::array<std::string_view, 4> kSchemes{"http", "https", "mailto", "tel"};
  const std::string scheme = lowerScheme(uri);
  return std::find(kSchemes.begin(), kSchemes.end(), scheme) != kSchemes.end();
}

NavigationVerdict decideNavigation(const NavigationRequest& request, unsigned short appPort) {
  // A link leaves the window only when the user asked for it: main button (or the keyboard),
  // no Meta or Alt, and either target "_blank" or Ctrl/Shift held.
  // The application's own pages only work inside the window (the token's cookie lives there).
  if (isAppOrigin(request.uri, appPort))
    return request.newWindow ? NavigationVerdict::Refuse : NavigationVerdict::Allow;
  // A file the views made themselves (an exported profile): WebKit asks for the link of the
  // download before it turns it into one. Only blobs of the application's own origin.
  if (lowerScheme(request.uri) == "blob" && !request.newWindow &&
      isAppOrigin(std::string_view(request.uri).substr(5), appPort)) {
    return NavigationVerdict::Allow;
  }
  const bool mainButton = request.mouseButton <= 1;
  const bool taken = request.linkClick && mainButton && !request.alt && !request.meta &&
                     (request.newWindow || request.ctrl || request.shift);
  if (taken && isExternalScheme(request.uri)) return NavigationVerdict::OpenExternally;
  // The program has exactly one window; the web view never opens another.
  if (request.newWindow) return NavigationVerdict::Refuse;
  // Empty frames are not a way out of the origin.
  if (request.uri == "about:blank" || request.uri == "about:srcdoc") return NavigationVerdict::Allow;
  return NavigationVerdict::Refuse;
}

}  // namespace kt::shell
