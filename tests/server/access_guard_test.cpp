/*
 * Pins down the checks a request to the loopback server must pass: the Host and Origin headers,
 * and the token, carried by a cookie or by the query. The guard is built from a token and a port,
 * and both enter the comparisons, so nearly every test uses port 4567 and tries values that are
 * off by a little. The remaining tests cover what the server sends back: the cookie, the address
 * with the token removed and the content policy.
 */
#include "server/access_guard.h"

#include <gtest/gtest.h>

namespace kt::server {
namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";

// 32 hex digits of 4 bits each make the 128 bits. Two equal tokens in a row would mean the
// generator repeats itself.
TEST(AccessGuard, TokensAre128RandomBits) {
  auto a = makeToken();
  auto b = makeToken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(AccessGuard, HostMustBeTheLoopbackAddressWithOurPort) {
  AccessGuard guard(kToken, 4567);
  // Host names are compared without regard to case, as DNS names are.
  for (const char* host : {"127.0.0.1:4567", "localhost:4567", "LocalHost:4567"})
    EXPECT_TRUE(guard.hostAllowed(host)) << host;
  for (const char* host : {"", "127.0.0.1", "localhost", "127.0.0.1:4568", "127.0.0.1:45678", "evil.example:4567",
                           "localhost.evil.example:4567", "127.0.0.2:4567", "[::1]:4567", ":4567"}) {
    EXPECT_FALSE(guard.hostAllowed(host)) << host;
  }
}

TEST(AccessGuard, OriginMustBeOurOwn) {
  AccessGuard guard(kToken, 4567);
  for (const char* origin : {"http://127.0.0.1:4567", "http://localhost:4567"})
    EXPECT_TRUE(guard.originAllowed(origin)) << origin;
  // An origin is a scheme, host and port without a path, so even a trailing slash is refused.
  // "null" is what browsers send for an opaque origin.
  for (const char* origin : {"", "null", "https://127.0.0.1:4567", "http://127.0.0.1:4568", "http://evil.example",
                             "http://127.0.0.1:4567/", "ws://127.0.0.1:4567", "file://"}) {
    EXPECT_FALSE(guard.originAllowed(origin)) << origin;
  }
}

// Browsers do not separate cookies by port, so the port is part of the name; otherwise two servers
// on one host would overwrite each other's cookie.
TEST(AccessGuard, CookieMustCarryTheTokenUnderThisPortsName) {
  AccessGuard guard(kToken, 4567);
  EXPECT_TRUE(guard.cookieValid("kt508wx_4567=" + kToken));
  EXPECT_TRUE(guard.cookieValid("theme=dark; kt508wx_4567=" + kToken + "; other=1"));
  EXPECT_FALSE(guard.cookieValid(""));
  EXPECT_FALSE(guard.cookieValid("kt508wx_4568=" + kToken));
  // One digit too many, one too few, then the right length with other digits. The x_ case shows
  // that the name must match from its start.
  EXPECT_FALSE(guard.cookieValid("kt508wx_4567=" + kToken + "0"));
  EXPECT_FALSE(guard.cookieValid("kt508wx_4567=" + kToken.substr(1)));
  EXPECT_FALSE(guard.cookieValid("kt508wx_4567=fedcba9876543210fedcba9876543210"));
  EXPECT_FALSE(guard.cookieValid("x_kt508wx_4567=" + kToken));
}

TEST(AccessGuard, QueryMustCarryTheToken) {
  AccessGuard guard(kToken, 4567);
  EXPECT_TRUE(guard.queryHasToken("token=" + kToken));
  EXPECT_TRUE(guard.queryHasToken("productName=x&token=" + kToken));
  EXPECT_FALSE(guard.queryHasToken(""));
  EXPECT_FALSE(guard.queryHasToken("token="));
  EXPECT_FALSE(guard.queryHasToken("token=wrong"));
  EXPECT_FALSE(guard.queryHasToken("tokens=" + kToken));
}

TEST(AccessGuard, CookieIsHttpOnlyAndStrict) {
  AccessGuard guard(kToken, 4567);
  auto cookie = guard.setCookieValue();
  // rfind with position 0 tests only the start, so this means that the cookie begins with the name
  // and token.
  EXPECT_EQ(cookie.rfind("kt508wx_4567=" + kToken + ";", 0), 0u) << cookie;
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  EXPECT_NE(cookie.find("Path=/"), std::string::npos);
}

TEST(AccessGuard, AddressWithoutTokenKeepsPathAndOtherParameters) {
  const char* host = "127.0.0.1:4567";
  struct Case {
    const char* target;
    const char* address;
  };
  // Only parameters named exactly token go, so "tokens=c" stays. Empty parameters go too, and the
  // "?" goes once nothing is left. The rest is copied undecoded: turning %26 into "&" would split
  // productName in two.
  const Case cases[] = {
      {"/?token=abc", "http://127.0.0.1:4567/"},
      {"/detail/?productName=KT508WX&token=abc", "http://127.0.0.1:4567/detail/?productName=KT508WX"},
      {"/detail/?token=abc&productName=A%26B&x=1", "http://127.0.0.1:4567/detail/?productName=A%26B&x=1"},
      {"/?token=a&token=b&tokens=c", "http://127.0.0.1:4567/?tokens=c"},
      {"/?token", "http://127.0.0.1:4567/"},
      {"/?&&token=abc&", "http://127.0.0.1:4567/"},
      // Never another host, whatever the path looks like.
      {"//evil.example/?token=abc", "http://127.0.0.1:4567//evil.example/"},
      {"/\\evil.example/?token=abc", "http://127.0.0.1:4567/\\evil.example/"},
      {"http://evil.example/?token=abc", "http://127.0.0.1:4567/"},
      {"?token=abc", "http://127.0.0.1:4567/"},
  };
  for (const auto& c : cases) EXPECT_EQ(AccessGuard::addressWithoutToken(host, c.target), c.address) << c.target;
}

TEST(AccessGuard, ContentPolicyAllowsOnlyOurOwnOriginAndNoFraming) {
  auto policy = AccessGuard(kToken, 4567).contentSecurityPolicy();
  for (const char* directive :
       {"default-src 'none'", "script-src 'self'", "style-src 'self'", "img-src 'self' data: blob:",
        "connect-src 'self' ws://127.0.0.1:4567 ws://localhost:4567", "frame-ancestors 'none'", "base-uri 'none'"}) {
    EXPECT_NE(policy.find(directive), std::string::npos) << directive;
  }
  for (const char* loophole : {"unsafe-inline", "unsafe-eval", "*", "http:", "ws:;"}) {
    EXPECT_EQ(policy.find(loophole), std::string::npos) << loophole;
  }
}

}  // namespace
}  // namespace kt::server
