// The live server tried as another program or page on the same machine would: framing,
// ambiguous headers, stray upgrades, over-long requests and clients that never read.
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

#include <atomic>
#include <chrono>
#include <future>

#include "live_server.h"
#include "server/access_guard.h"

namespace kt::server {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

std::string rawGet(const std::string& target, const std::vector<std::string>& fields) {
  std::string text = "GET " + target + " HTTP/1.1\r\n";
  for (const auto& field : fields) text += field + "\r\n";
  return text + "Connection: close\r\n\r\n";
}

std::string rawUpgrade(const std::string& target, const std::vector<std::string>& fields) {
  std::vector<std::string> all = fields;
  all.insert(all.end(), {"Upgrade: websocket", "Connection: Upgrade",
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Version: 13"});
  std::string text = "GET " + target + " HTTP/1.1\r\n";
  for (const auto& field : all) text += field + "\r\n";
  return text + "\r\n";
}

TEST_F(LiveServer, EveryAnswerForbidsFramingAndForeignContent) {
  const std::string policy = AccessGuard(token, server.port()).contentSecurityPolicy();
  const std::vector<std::pair<std::string, Response>> answers = {
      {"page", get("/", cookie)},
      {"detail page", get("/detail/?productName=KT508WX", cookie)},
      {"script", get("/assets/index.js", cookie)},
      {"token redirect", get("/?token=" + token, "")},
      {"refused", get("/", "")},
      {"wrong method", request(http::verb::post, "/", host, cookie)},
      {"two hosts", rawRequest(rawGet("/", {"Host: " + host, "Host: " + host, "Cookie: " + cookie}))},
  };
  for (const auto& [what, response] : answers) {
    SCOPED_TRACE(what);
    EXPECT_EQ(response["Content-Security-Policy"], policy);
    EXPECT_EQ(response["X-Frame-Options"], "DENY");
    EXPECT_EQ(response["X-Content-Type-Options"], "nosniff");
    EXPECT_EQ(response[http::field::server], "kt508wx");
  }
}

TEST_F(LiveServer, AmbiguousHostOrOriginIsABadRequest) {
  const std::string origin = "Origin: http://" + host;
  struct Case {
    const char* what;
    std::string text;
    unsigned status;
  };
  const std::vector<Case> cases = {
      {"two equal hosts", rawGet("/", {"Host: " + host, "Host: " + host, "Cookie: " + cookie}), 400},
      {"ours first", rawGet("/", {"Host: " + host, "Host: evil.example", "Cookie: " + cookie}), 400},
      {"ours second", rawGet("/?token=" + token, {"Host: evil.example", "Host: " + host}), 400},
      {"upgrade, two origins, ours first",
       rawUpgrade("/rpc", {"Host: " + host, origin, "Origin: http://evil.example", "Cookie: " + cookie}), 400},
      {"upgrade, two origins, ours second",
       rawUpgrade("/rpc", {"Host: " + host, "Origin: http://evil.example", origin, "Cookie: " + cookie}), 400},
      {"upgrade, two hosts", rawUpgrade("/rpc", {"Host: " + host, "Host: " + host, origin, "Cookie: " + cookie}), 400},
      // The same requests with single fields are judged as usual.
      {"one host", rawGet("/", {"Host: " + host, "Cookie: " + cookie}), 200},
      {"upgrade, one origin", rawUpgrade("/rpc", {"Host: " + host, origin, "Cookie: " + cookie}), 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto socket = connect();
    asio::write(socket, asio::buffer(c.text));
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    http::read_header(socket, buffer, parser);
    EXPECT_EQ(parser.get().result_int(), c.status);
  }
}

TEST_F(LiveServer, UpgradesOnlyAtRpcWithOurServerName) {
  const std::string origin = "http://" + host;
  for (const char* target : {"/", "/index.html", "/rpc/", "/rpcx", "/assets/rpc"}) {
    SCOPED_TRACE(target);
    websocket::response_type answer;
    EXPECT_THROW(openSocket(origin, cookie, host, target, &answer), beast::system_error);
    EXPECT_EQ(answer.result_int(), 404u);
    EXPECT_EQ(answer[http::field::server], "kt508wx");
  }
  websocket::response_type answer;
  auto ws = openSocket(origin, cookie, host, "/rpc", &answer);
  EXPECT_EQ(answer.result_int(), 101u);
  EXPECT_EQ(answer[http::field::server], "kt508wx");
  EXPECT_EQ(exchange(*ws, R"({"id":1,"method":"registry.devices"})")["id"], 1);
}

TEST_F(LiveServer, OverLongRequestLineOrHeaderBlockIsAnsweredBeforeClosing) {
  const std::string cookieField = "Cookie: " + cookie;
  std::vector<std::string> manyFields = {"Host: " + host, cookieField};
  for (int i = 0; i < 40; ++i) manyFields.push_back("X-Filler-" + std::to_string(i) + ": " + std::string(500, 'f'));
  struct Case {
    const char* what;
    std::string text;
    unsigned status;
  };
  const std::vector<Case> cases = {
      {"long request line", rawGet("/?x=" + std::string(64 * 1024, 'a'), {"Host: " + host, cookieField}), 414},
      {"long header block", rawGet("/", manyFields), 431},
      {"one long field", rawGet("/", {"Host: " + host, cookieField, "X-Filler: " + std::string(64 * 1024, 'f')}), 431},
      // Other local servers' cookies make long Cookie fields ordinary.
      {"long but within the limit",
       rawGet("/", {"Host: " + host, cookieField + "; other=" + std::string(10 * 1024, 'c')}), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto response = rawRequest(c.text);
    EXPECT_EQ(response.result_int(), c.status);
    EXPECT_FALSE(c.status != 200 && response.keep_alive());
  }
}

// Requests that cannot be read are answered before the connection closes, so that the client
// learns why.
TEST_F(LiveServer, GarbageAndOversizeBodiesAreAnsweredBeforeClosing) {
  const std::string fields = "Host: " + host + "\r\nCookie: " + cookie + "\r\n";
  struct Case {
    const char* what;
    std::string text;
    unsigned status;
  };
  const std::vector<Case> cases = {
      {"not HTTP", "hello there\r\n\r\n", 400},
      {"unknown version", "GET / HTTP/7.3\r\n" + fields + "\r\n", 400},
      {"broken field", "GET / HTTP/1.1\r\n" + fields + "No colon here\r\n\r\n", 400},
      {"body over 64 KiB",
       "POST /rpc HTTP/1.1\r\n" + fields + "Content-Length: 70000\r\n\r\n" + std::string(70000, 'b'), 413},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto response = rawRequest(c.text);
    EXPECT_EQ(response.result_int(), c.status);
    EXPECT_FALSE(response.keep_alive());
  }
}

// Waits at most `guard` for the server to close the socket: true when it did.
bool closedByServer(tcp::socket& socket, std::chrono::seconds guard = 5s) {
  timeval timeout{static_cast<time_t>(guard.count()), 0};
  ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  char byte;
  auto n = ::recv(socket.native_handle(), &byte, 1, 0);
  return n == 0 || (n < 0 && errno == ECONNRESET);
}

bool stillOpen(tcp::socket& socket) {
  char byte;
  auto n = ::recv(socket.native_handle(), &byte, 1, MSG_DONTWAIT);
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

struct FewStrangers : LiveServer {
  FewStrangers() : LiveServer(ServerOptions{.port = std::nullopt, .maxUnadmitted = 4, .requestDeadline = 60s}) {}
};

// Idle connections that never say who they are cannot keep the page out: past the cap the
// oldest go, and the page's request is served.
TEST_F(FewStrangers, IdleStrangersMakeRoomForThePage) {
  std::vector<tcp::socket> idle;
  for (int i = 0; i < 10; ++i) idle.push_back(connect());
  EXPECT_EQ(get("/", cookie).result_int(), 200);
  // The page's connection took the place of the seventh; the last three are still waiting.
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(closedByServer(idle[i])) << "stranger " << i;
  for (int i = 7; i < 10; ++i) EXPECT_TRUE(stillOpen(idle[i])) << "stranger " << i;
}

struct ShortDeadline : LiveServer {
  ShortDeadline() : LiveServer(ServerOptions{.port = std::nullopt, .requestDeadline = 200ms}) {}
};

TEST_F(ShortDeadline, AStrangerWithoutAWholeRequestIsClosedAtTheDeadline) {
  auto socket = connect();
  asio::write(socket, asio::buffer(std::string("GET / HTTP/1.1\r\nHost: ") + host + "\r\n"));
  EXPECT_TRUE(closedByServer(socket));
}

// Sends requests on a socket from a thread of its own, never reading, until the server stops
// taking them. The frames go out as raw bytes (a zero mask leaves the payload as it is) so that
// the test may read the same socket meanwhile.
class Flood {
 public:
  Flood(Socket& ws, std::size_t idBytes) : fd_(beast::get_lowest_layer(ws).native_handle()) {
    const std::string payload = R"({"id":")" + std::string(idBytes, 'x') + R"(","method":"no.such"})";
    // Text, final, masked; the length in its shortest form, as the protocol demands.
    const bool wide = payload.size() > 0xFFFF;
    frame_ = {'\x81', wide ? '\xFF' : '\xFE'};
    for (int shift = wide ? 56 : 8; shift >= 0; shift -= 8)
      frame_.push_back(static_cast<char>((payload.size() >> shift) & 0xFF));
    frame_.append(4, '\0');
    frame_ += payload;
    writer_ = std::thread([this] {
      for (;;) {
        for (std::size_t at = 0; at < frame_.size();) {
          auto n = ::send(fd_, frame_.data() + at, frame_.size() - at, MSG_NOSIGNAL);
          if (n <= 0) {
            failed_ = !stopping_;
            return;
          }
          at += static_cast<std::size_t>(n);
          sent_ += static_cast<std::size_t>(n);
        }
      }
    });
  }
  ~Flood() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_WR);
    writer_.join();
  }

  // Waits until nothing more went out for a while, or `most` bytes did (then the server never
  // stops taking them).
  std::size_t untilStalled(std::size_t most) {
    std::size_t last = 0;
    auto unchangedSince = std::chrono::steady_clock::now();
    while (sent_ < most && std::chrono::steady_clock::now() - unchangedSince < 1500ms) {
      std::this_thread::sleep_for(50ms);
      if (sent_ != last) {
        last = sent_;
        unchangedSince = std::chrono::steady_clock::now();
      }
    }
    return sent_;
  }
  // The server closed the connection rather than holding the client back.
  bool failed() const { return failed_; }

 private:
  int fd_;
  std::string frame_;
  std::atomic<std::size_t> sent_{0};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> failed_{false};
  std::thread writer_;
};

// A page that sends requests and never reads the answers (the id comes back in each answer):
// the server stops reading it once its backlog is full, so the client's writes stall, and
// other pages are served meanwhile.
TEST_F(LiveServer, AClientThatNeverReadsIsHeldBackAlone) {
  auto greedy = openSocket();
  Flood flood(*greedy, 512 * 1024);
  // Kernel buffers on both sides take some megabytes; an unbounded server takes everything.
  const std::size_t unbounded = 96u * 1024 * 1024;
  EXPECT_LT(flood.untilStalled(unbounded), unbounded) << "the server kept reading a client that takes no answers";
  EXPECT_FALSE(flood.failed()) << "held back, not closed";

  auto other = openSocket();
  EXPECT_EQ(exchange(*other, R"({"id":7,"method":"registry.devices"})")["id"], 7);
}

struct SmallBacklog : LiveServer {
  SmallBacklog() : LiveServer(ServerOptions{.port = std::nullopt, .backlogLimit = 64 * 1024}) {}
};

// Reading less does not hold events back: once a page that reads nothing has its backlog
// full, events that pile up past four times the limit close its socket.
TEST_F(SmallBacklog, APageThatTakesNothingIsClosedWhenEventsPileUp) {
  auto ws = openSocket();
  Flood flood(*ws, 32 * 1024);
  const std::size_t unbounded = 96u * 1024 * 1024;
  ASSERT_LT(flood.untilStalled(unbounded), unbounded);
  ASSERT_FALSE(flood.failed());

  // Every plug and unplug is an event to every page.
  const int cycles = 2000;
  std::promise<void> plugged;
  asio::co_spawn(
      sim.io,
      [&]() -> asio::awaitable<void> {
        // The service looks at the change in a handler of its own: let it run after each step.
        auto executor = co_await asio::this_coro::executor;
        for (int i = 0; i < cycles; ++i) {
          auto mouse = sim.plug();
          co_await asio::post(executor, asio::use_awaitable);
          sim.unplug(mouse);
          co_await asio::post(executor, asio::use_awaitable);
        }
      },
      [&](std::exception_ptr) { plugged.set_value(); });
  plugged.get_future().wait();

  int events = 0;
  beast::error_code ec;
  while (events < 2 * cycles) {
    beast::flat_buffer buffer;
    ws->read(buffer, ec);
    if (ec) break;
    if (json::parse(beast::buffers_to_string(buffer.data())).contains("event")) ++events;
  }
  EXPECT_TRUE(ec) << "the page got all " << events << " events";
}

struct SmallTotalBacklog : LiveServer {
  SmallTotalBacklog()
      : LiveServer(ServerOptions{.port = std::nullopt, .backlogLimit = 64 * 1024, .totalBacklogLimit = 256 * 1024}) {}
};

// Each page that reads nothing holds about 96 KiB (its limit and one answer); four of them
// pass the cap of all pages together, so the largest are closed, and other pages go on.
TEST_F(SmallTotalBacklog, PagesThatReadNothingAreClosedPastTheProcessCap) {
  std::vector<std::unique_ptr<Socket>> sockets;
  std::vector<std::unique_ptr<Flood>> floods;
  for (int i = 0; i < 4; ++i) {
    sockets.push_back(openSocket());
    floods.push_back(std::make_unique<Flood>(*sockets.back(), 32 * 1024));
  }
  const std::size_t unbounded = 96u * 1024 * 1024;
  int closed = 0;
  for (auto& flood : floods) {
    EXPECT_LT(flood->untilStalled(unbounded), unbounded);
    closed += flood->failed() ? 1 : 0;
  }
  EXPECT_GE(closed, 1);
  EXPECT_LT(closed, 4) << "only as many as needed to fit the cap";

  auto other = openSocket();
  EXPECT_EQ(exchange(*other, R"({"id":7,"method":"registry.devices"})")["id"], 7);
}

}  // namespace
}  // namespace kt::server
