#include "server/http_admission.h"

#include <boost/beast/websocket/rfc6455.hpp>

#include "embedded/embedded_files.h"
#include "server/path_resolver.h"

namespace kt::server {

namespace http = boost::beast::http;

namespace {

// HTTP allows exactly one Host; with two, what we judge might not be what the browser or a
// proxy on the way uses. The same holds for the Origin of a socket upgrade.
bool ambiguous(const HttpRequest& request) {
  auto hosts = request.count(http::field::host);
  if (hosts > 1 || (hosts == 0 && request.version() >= 11)) return true;
  return boost::beast::websocket::is_upgrade(request) && request.count(http::field::origin) > 1;
}

HttpVerdict withStatus(http::status status) {
  HttpVerdict verdict;
  verdict.status = status;
  return verdict;
}

}  // namespace

bool carriesAdmission(const AccessGuard& guard, const HttpRequest& request) {
  return guard.cookieValid(request[http::field::cookie]) || guard.queryHasToken(targetQuery(request.target()));
}

HttpVerdict judgeHttpRequest(const AccessGuard& guard, const HttpRequest& request) {
  if (ambiguous(request)) return withStatus(http::status::bad_request);
  if (!guard.hostAllowed(request[http::field::host])) return withStatus(http::status::forbidden);
  bool hasCookie = guard.cookieValid(request[http::field::cookie]);
  bool hasToken = guard.queryHasToken(targetQuery(request.target()));
  if (!hasCookie && !hasToken) return withStatus(http::status::forbidden);
  if (request.method() != http::verb::get && request.method() != http::verb::head)
    return withStatus(http::status::method_not_allowed);
  if (hasToken) {
    // The cookie admits the page from now on; the token leaves the address bar and history.
    auto verdict = withStatus(http::status::see_other);
    verdict.location = AccessGuard::addressWithoutToken(request[http::field::host], request.target());
    verdict.setCookie = guard.setCookieValue();
    return verdict;
  }
  auto key =
      resolveRequestPath(request.target(), [](std::string_view path) { return embedded::findFile(path) != nullptr; });
  if (!key) return withStatus(http::status::not_found);
  auto verdict = withStatus(http::status::ok);
  verdict.fileKey = std::move(*key);
  return verdict;
}

http::status judgeUpgrade(const AccessGuard& guard, const HttpRequest& request) {
  if (ambiguous(request)) return http::status::bad_request;
  if (!guard.hostAllowed(request[http::field::host]) || !guard.originAllowed(request[http::field::origin]) ||
      !guard.cookieValid(request[http::field::cookie])) {
    return http::status::forbidden;
  }
  if (targetPath(request.target()) != "/rpc") return http::status::not_found;
  return http::status::ok;
}

}  // namespace kt::server
