/*
 * Compares the host, origin, query and cookie texts of a request with the run's token and port,
 * and builds the cookie, redirect address and content policy sent back. A token from makeToken
 * goes into the constructor; a request that carries it in its query can then be answered with
 * setCookieValue and addressWithoutToken, and later requests pass cookieValid. The guard's fields
 * are set once and its methods only read them, so no check depends on earlier requests.
 */
#include "server/access_guard.h"

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>

#ifdef __linux__
#include <sys/random.h>
#endif

#include "server/path_resolver.h"

namespace kt::server {

namespace {

// Folds only A to Z, so the result does not depend on the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Splits "a=1; b=2" (separator ';') or "a=1&b=2" (separator '&') and calls `visit` per pair.
template <typename Visit>
bool anyPair(std::string_view text, char separator, Visit visit) {
  while (!text.empty()) {
    auto end = text.find(separator);
    auto item = trim(text.substr(0, end));
    auto equals = item.find('=');
    // Splits at the first '=', so a value may contain more of them; an item without one is
    // skipped. The search goes on until `visit` accepts a pair, so an earlier pair of the same
    // name does not hide a later one.
    if (equals != std::string_view::npos && visit(trim(item.substr(0, equals)), trim(item.substr(equals + 1))))
      return true;
    // Must come before the removal below: npos + 1 wraps to 0, nothing would be removed and the
    // loop would not end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::string makeToken() {
  std::array<std::uint8_t, 16> bytes{};
#ifdef __linux__
  // getrandom may deliver fewer bytes than asked for, so the loop continues where the last call
  // stopped.
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    auto n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) throw std::runtime_error("the system's random generator failed");
    filled += static_cast<std::size_t>(n);
  }
#else
  std::random_device device;
  for (auto& b : bytes) b = static_cast<std::uint8_t>(device());
#endif
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (auto b : bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 0x0F]);
  }
  return token;
}

AccessGuard::AccessGuard(std::string token, unsigned short port)
    : token_(std::move(token)), port_(port), cookieName_("kt508wx_" + std::to_string(port)) {}

std::string AccessGuard::setCookieValue() const {
  // HttpOnly hides the cookie from page scripts, and Path=/ sends it with every path, the socket's
  // included. With no expiry given, it is a session cookie.
  return cookieName_ + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict";
}

bool AccessGuard::hostAllowed(std::string_view host) const {
  auto suffix = ":" + std::to_string(port_);
  // With port 8080, "localhost:8080" leaves the name "localhost". A host without the port is
  // refused, as are an empty one and a bare ":8080".
  if (host.size() <= suffix.size() || host.substr(host.size() - suffix.size()) != suffix) return false;
  auto name = host.substr(0, host.size() - suffix.size());
  return name == "127.0.0.1" || equalsIgnoringCase(name, "localhost");
}

bool AccessGuard::originAllowed(std::string_view origin) const {
  constexpr std::string_view scheme = "http://";
  if (origin.size() <= scheme.size() || !equalsIgnoringCase(origin.substr(0, scheme.size()), scheme)) return false;
  return hostAllowed(origin.substr(scheme.size()));
}

bool AccessGuard::queryHasToken(std::string_view query) const {
  return anyPair(query, '&', [&](std::string_view name, std::string_view value) {
    return name == "token" && matchesToken(percentDecode(value));
  });
}

std::string AccessGuard::addressWithoutToken(std::string_view host, std::string_view target) {
  std::string kept;
  auto query = targetQuery(target);
  while (!query.empty()) {
    auto end = query.find('&');
    auto item = query.substr(0, end);
    auto name = item.substr(0, item.find('='));
    // Drops every token item, right or wrong, even a bare "token" without '='. The name is trimmed
    // as in anyPair, so whatever queryHasToken accepts is removed here; a token left in would
    // bring the same redirect again. "/a?token=x&b=1" becomes "/a?b=1" on the given host.
    if (!item.empty() && trim(name) != "token") {
      if (!kept.empty()) kept.push_back('&');
      kept.append(item);
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  // Absolute, on the host already checked: a path such as "//elsewhere/" must not turn the
  // redirect into one to another site.
  auto path = targetPath(target);
  std::string address = "http://" + std::string(host) + (path.empty() || path.front() != '/' ? "/" : std::string(path));
  if (!kept.empty()) address += "?" + kept;
  return address;
}

std::string AccessGuard::contentSecurityPolicy() const {
  const auto port = std::to_string(port_);
  // The socket address is listed under both names because hostAllowed accepts either.
  return "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; font-src 'self'; "
         "connect-src 'self' ws://127.0.0.1:" +
         port + " ws://localhost:" + port + "; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
}

bool AccessGuard::cookieValid(std::string_view cookieHeader) const {
  return anyPair(cookieHeader, ';', [&](std::string_view name, std::string_view value) {
    // The value is compared undecoded, as setCookieValue wrote it; hex digits need no escaping.
    return name == cookieName_ && matchesToken(value);
  });
}

// Compares in time independent of where the first difference is, so the token cannot be
// guessed a digit at a time.
bool AccessGuard::matchesToken(std::string_view candidate) const {
  if (candidate.size() != token_.size()) return false;
  unsigned char difference = 0;
  // XOR gives 0 only for equal characters, and OR keeps any bit once set, so one mismatch anywhere
  // leaves the result nonzero.
  for (std::size_t i = 0; i < token_.size(); ++i) difference |= static_cast<unsigned char>(candidate[i] ^ token_[i]);
  return difference == 0;
}

}  // namespace kt::server
