// What the loopback server decides about one HTTP request before it answers: whether the
// request is well-formed enough to judge, whether it is admitted (token or cookie), and what
// it gets (a file, the redirect that drops the token, a socket upgrade or a refusal). No
// sockets here: the server and the request fuzzer call the same functions.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#include <string>

#include "server/access_guard.h"

namespace kt::server {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;

struct HttpVerdict {
  boost::beast::http::status status = boost::beast::http::status::forbidden;
  std::string location;   // see_other: the same address without the token
  std::string setCookie;  // see_other: the cookie that admits the page from now on
  std::string fileKey;    // ok: the embedded file to send
};

// The request carries the token or a valid cookie; its connection then no longer counts as
// one waiting for admission.
bool carriesAdmission(const AccessGuard& guard, const HttpRequest& request);

// The whole decision about one plain HTTP request. A refused request learns nothing beyond its
HttpVerdict judgeHttpRequest(const AccessGuard& guard, const HttpRequest& request);

// ok, or why the socket upgrade is refused.
boost::beast::http::status judgeUpgrade(const AccessGuard& guard, const HttpRequest& request);

}  // namespace kt::server
