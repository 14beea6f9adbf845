// The bytes of one HTTP request as a browser or any local program may send them, read with
// the loopback server's parser and limits and then judged by the server's own decision
// (server/http_admission): Host, token in the query, cookie, Origin of an upgrade, the
// redirect that drops the token, and the path lookup. The target checks the properties every
// request the decision lets through must have.
#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "embedded/embedded_files.h"
#include "server/access_guard.h"
#include "server/http_admission.h"
#include "server/path_resolver.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;

// The server's limits for a request (src/server/loopback_server.cpp).
constexpr std::uint32_t kMaxHeaderBytes = 16 * 1024;
constexpr std::size_t kMaxRequestBodyBytes = 64 * 1024;
constexpr unsigned short kPort = 38517;
// The seeds carry this token and the cookie made of it, so the fuzzer starts past the checks.
constexpr const char* kToken = "00112233445566778899aabbccddeeff";

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// The redirect after a token must stay on the host that was checked and carry no token.
void checkRedirect(std::string_view host, std::string_view address) {
  const std::string origin = "http://" + std::string(host);
  if (address.compare(0, origin.size(), origin) != 0 || address.size() <= origin.size() ||
      address[origin.size()] != '/')
    std::abort();
  auto query = kt::server::targetQuery(address.substr(origin.size()));
  while (!query.empty()) {
    auto end = query.find('&');
    auto item = query.substr(0, end);
    auto name = item.substr(0, item.find('='));
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (name == "token") std::abort();
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
}

// Whatever the server lets through has passed the checks it claims: one Host of ours, the
// token or the cookie, for an upgrade also one Origin of ours and the cookie.
void judge(const kt::server::AccessGuard& guard, const kt::server::HttpRequest& request) {
  const auto host = request[http::field::host];
  auto admittedHost = [&] {
    if (request.count(http::field::host) != 1 || !guard.hostAllowed(host)) std::abort();
    if (!host.ends_with(":" + std::to_string(kPort))) std::abort();
  };
  const bool hasCookie = guard.cookieValid(request[http::field::cookie]);
  const bool hasToken = guard.queryHasToken(kt::server::targetQuery(request.target()));
  if (kt::server::carriesAdmission(guard, request) != (hasCookie || hasToken)) std::abort();

  if (beast::websocket::is_upgrade(request)) {
    const auto status = kt::server::judgeUpgrade(guard, request);
    if (status != http::status::ok && status != http::status::not_found) return;
    admittedHost();
    const auto origin = request[http::field::origin];
    if (request.count(http::field::origin) != 1 || !hasCookie) std::abort();
    if (!startsWithIgnoringCase(origin, "http://") || !guard.hostAllowed(origin.substr(7))) std::abort();
    if ((status == http::status::ok) != (kt::server::targetPath(request.target()) == "/rpc")) std::abort();
    return;
  }
  const auto verdict = kt::server::judgeHttpRequest(guard, request);
  switch (verdict.status) {
    case http::status::bad_request:
    case http::status::forbidden: return;
    case http::status::see_other:
      admittedHost();
      if (!hasToken || verdict.setCookie != guard.setCookieValue()) std::abort();
      checkRedirect(host, verdict.location);
      return;
    case http::status::ok:
      admittedHost();
      if (!hasCookie || hasToken || !kt::embedded::findFile(verdict.fileKey)) std::abort();
      (void)kt::server::contentTypeFor(verdict.fileKey);
      return;
    case http::status::not_found:
    case http::status::method_not_allowed:
      admittedHost();
      if (!hasCookie && !hasToken) std::abort();
      return;
    default: std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kt::server::AccessGuard guard(kToken, kPort);
  http::request_parser<http::string_body> parser;
  parser.header_limit(kMaxHeaderBytes);
  parser.body_limit(kMaxRequestBodyBytes);
  parser.eager(true);
  beast::error_code error;
  std::size_t used = 0;
  while (used < size && !parser.is_done()) {
    const auto n = parser.put(boost::asio::buffer(data + used, size - used), error);
    if (error == http::error::need_more) {
      error = {};
      if (n == 0) break;
    }
    if (error) return 0;  // 400, 414, 431 or 413: refused before any check
    used += n;
  }
  if (!parser.is_done()) {
    // The server's read ends with end_of_stream, no request, when nothing came at all.
    if (!parser.got_some()) return 0;
    parser.put_eof(error);
    if (error || !parser.is_done()) return 0;
  }
  judge(guard, parser.get());
  return 0;
}
