// Who may talk to the loopback server. Any local program can reach a loopback port, and any
// web page the user opens can make the browser send requests to it, so every request must
// prove it came from the window we opened: the run's token (first request), then the cookie
// the server set in answer. The Host check defeats DNS rebinding, the Origin check on the
// socket upgrade keeps other sites' scripts out.
#pragma once

#include <string>
#include <string_view>

namespace kt::server {

// 128 random bits as 32 lower-case hex digits, from the operating system's generator.
std::string makeToken();

class AccessGuard {
 public:
  AccessGuard(std::string token, unsigned short port);

  const std::string& token() const { return token_; }
  // The Set-Cookie value that admits later requests of the same browser.
  std::string setCookieValue() const;

  // Exactly "127.0.0.1:<port>" or "localhost:<port>" (host name in any letter case).
  bool hostAllowed(std::string_view host) const;
  // The server's own origin, under either host name.
  bool originAllowed(std::string_view origin) const;
  // The request's query carries token=<the token>.
  bool queryHasToken(std::string_view query) const;
  // The address to send a browser to once its token was accepted: the same path and query
  // without any token, on the host it asked for, so that the token leaves the address bar
  // and the history. `host` must have passed hostAllowed.
  static std::string addressWithoutToken(std::string_view host, std::string_view target);
  // The Cookie header carries our cookie with the token.
  bool cookieValid(std::string_view cookieHeader) const;

  // The Content-Security-Policy of every answer. Any page on another port of this machine
  // counts as the same site, so the browser would send our cookie into its frames: no page
  // may frame ours. The pages load only our own scripts, style sheets and pictures (data: and
  // blob: for pictures made by script) and talk only to our own socket. Styles set by script
  // through element.style are not inline styles and stay allowed.
  std::string contentSecurityPolicy() const;

 private:
  bool matchesToken(std::string_view candidate) const;

  std::string token_;
  unsigned short port_;
  // Per port, so that two running copies on the same machine do not overwrite each other's
  // cookie (cookies do not tell ports apart).
  std::string cookieName_;
};

}  // namespace kt::server
