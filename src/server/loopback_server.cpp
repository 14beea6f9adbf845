// Connections, HTTP answers and the sockets: the translation unit with Beast's streams and
// WebSocket (slow to compile). What is decided about a request lives in the files beside it
// (http_admission, access_guard, path_resolver, rpc_router), which need no socket.
#include "server/loopback_server.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <future>
#include <map>
#include <set>
#include <stdexcept>

#include "base/console.h"
#include "embedded/embedded_files.h"
#include "server/access_guard.h"
#include "server/http_admission.h"
#include "server/path_resolver.h"
#include "server/rpc_methods.h"
#include "server/rpc_router.h"
#include "server/server_context.h"
#include "server/session.h"
#include "views/focus_follower.h"

namespace kt::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kMaxMessageBytes = 1024 * 1024;
constexpr std::size_t kMaxRequestBodyBytes = 64 * 1024;
// Request line and header fields together. Generous: every other server on this machine's
// loopback address may have left cookies that the browser sends along with ours.
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
constexpr auto kHttpIdleTimeout = std::chrono::seconds(30);
constexpr auto kLingerTimeout = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 1024 * 1024;
// The same name on every answer, the socket upgrade's included: nothing about the libraries.
constexpr const char* kServerName = "kt508wx";

using Request = HttpRequest;
using Response = http::response<http::string_body>;
using WebSocket = websocket::stream<beast::tcp_stream>;

// Everything the server's coroutines touch. They hold it by shared pointer, so it stays
// valid for frames that the loop destroys only after the server object is gone.
struct Outbox;

// The bytes waiting in every socket's outbox together, and the open outboxes, so that one
// cap holds across the process however many pages read nothing.
struct BacklogLedger {
  explicit BacklogLedger(std::size_t limit) : limit(limit) {}
  std::size_t limit;
  std::size_t total = 0;
  std::set<Outbox*> open;
};

struct State {
  State(asio::io_context& io, device::DeviceLink& link, context::KvStore& store, const ServerOptions& options)
      : context(io, link, store),
        acceptor(io),
        options(options),
        ledger(std::make_shared<BacklogLedger>(options.totalBacklogLimit)) {
    context.watch = options.watch;
    context.follower = options.follower;
    context.power = options.power;
    // The follower switches through the device pages open now, so that they show it.
    if (options.follower)
      options.follower->setOpenPages([this] {
        std::vector<views::DevicePage*> pages;
        for (auto* session : context.sessions())
          if (auto* page = session->devicePage()) pages.push_back(page);
        return pages;
      });
  }
  ~State() {
    if (context.follower) context.follower->setOpenPages(nullptr);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ServerContext context;
  RpcRouter router;
  tcp::acceptor acceptor;
  std::optional<AccessGuard> guard;
  std::string contentSecurityPolicy;
  ServerOptions options;
  std::shared_ptr<BacklogLedger> ledger;
  unsigned short port = 0;
  bool stopped = false;
  std::uint64_t nextConnection = 1;
  // Closes a live connection (and detaches its session) when the server stops.
  std::map<std::uint64_t, std::function<void()>> closers;
  // Connections that have shown neither token nor cookie yet, oldest first, with their closers.
  std::map<std::uint64_t, std::function<void()>> unadmitted;
};

// Removes a connection's closer when its coroutine leaves, whichever way it leaves.
class CloserEntry {
 public:
  CloserEntry(State& state, std::function<void()> closer) : state_(state), id_(state.nextConnection++) {
    state_.closers[id_] = std::move(closer);
  }
  ~CloserEntry() { state_.closers.erase(id_); }
  CloserEntry(const CloserEntry&) = delete;
  CloserEntry& operator=(const CloserEntry&) = delete;
  void replace(std::function<void()> closer) { state_.closers[id_] = std::move(closer); }
  std::uint64_t id() const { return id_; }

 private:
  State& state_;
  std::uint64_t id_;
};

// A connection counts against the cap of unadmitted ones until one of its requests carries
// the token or the cookie.
class AdmissionEntry {
 public:
  AdmissionEntry(State& state, std::uint64_t id, std::function<void()> closer) : state_(state), id_(id) {
    state_.unadmitted[id_] = std::move(closer);
  }
  ~AdmissionEntry() { admit(); }
  AdmissionEntry(const AdmissionEntry&) = delete;
  AdmissionEntry& operator=(const AdmissionEntry&) = delete;
  void admit() {
    if (!admitted_) state_.unadmitted.erase(id_);
    admitted_ = true;
  }
  bool admitted() const { return admitted_; }

 private:
  State& state_;
  std::uint64_t id_;
  bool admitted_ = false;
};

// Makes room for one more unadmitted connection by closing the oldest ones.
void evictUnadmitted(State& state) {
  while (!state.unadmitted.empty() && state.unadmitted.size() >= state.options.maxUnadmitted) {
    auto oldest = state.unadmitted.begin();
    auto close = std::move(oldest->second);
    state.unadmitted.erase(oldest);
    close();
  }
}

// Every answer, refusals included, carries the same protective headers.
Response bareResponse(const State& state, unsigned version, http::status status, bool keepAlive) {
  Response response(status, version);
  response.set(http::field::server, kServerName);
  response.set(http::field::cache_control, "no-store");
  response.set("Content-Security-Policy", state.contentSecurityPolicy);
  // For browsers that predate frame-ancestors.
  response.set("X-Frame-Options", "DENY");
  response.set("X-Content-Type-Options", "nosniff");
  // The first address carries the token; it must not travel on as a referrer.
  response.set("Referrer-Policy", "no-referrer");
  response.keep_alive(keepAlive);
  response.content_length(0);
  return response;
}

Response bareResponse(const State& state, const Request& request, http::status status) {
  // A refused client gets no connection to keep; an allowed one keeps what it asked for.
  bool refused = status == http::status::forbidden || status == http::status::bad_request;
  return bareResponse(state, request.version(), status, refused ? false : request.keep_alive());
}

// The answer to one plain HTTP request, after the decision about it.
Response answerHttp(const State& state, const Request& request) {
  auto verdict = judgeHttpRequest(*state.guard, request);
  auto response = bareResponse(state, request, verdict.status);
  switch (verdict.status) {
    case http::status::method_not_allowed: response.set(http::field::allow, "GET, HEAD"); return response;
    case http::status::see_other:
      response.set(http::field::location, verdict.location);
      response.set(http::field::set_cookie, verdict.setCookie);
      return response;
    case http::status::ok: break;
    default: return response;
  }
  std::optional<std::string> body;
  try {
    body = embedded::readFile(verdict.fileKey);
  } catch (const embedded::EmbeddedFileError& e) {
    logError("embedded file " + verdict.fileKey + " does not decode: " + e.what());
    return bareResponse(state, request, http::status::internal_server_error);
  }
  if (!body) return bareResponse(state, request, http::status::not_found);
  response.set(http::field::content_type, contentTypeFor(verdict.fileKey));
  response.content_length(body->size());
  if (request.method() == http::verb::get) response.body() = std::move(*body);
  return response;
}

// Logs what a connection's coroutine threw; nothing may escape into the loop.
void reportFailure(std::exception_ptr error) {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) { logError(std::string("loopback server: ") + e.what()); } catch (...) {
    logError("loopback server: unknown failure");
  }
}

// Messages leave one at a time (a socket takes one write at a time); answers and events
// queue here in order. What waits here is bounded: a page that does not take its answers
// holds up its own requests (the reader waits on `drained`), never the loop or other pages;
// all outboxes together stay within the ledger's limit.
struct Outbox {
  Outbox(std::shared_ptr<WebSocket> socket, std::size_t limit, std::shared_ptr<BacklogLedger> ledger)
      : socket(std::move(socket)), limit(limit), ledger(std::move(ledger)), drained(this->socket->get_executor()) {
    this->ledger->open.insert(this);
  }
  ~Outbox() { release(); }
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;
  std::shared_ptr<WebSocket> socket;
  std::deque<std::string> queue;
  std::size_t bytes = 0;  // queued, the message being written included
  std::size_t limit;
  std::shared_ptr<BacklogLedger> ledger;
  asio::steady_timer drained;  // cancelled whenever the backlog falls to the limit
  bool writing = false;
  bool closed = false;

  bool full() const { return bytes > limit && !closed; }
  void add(std::string text) {
    bytes += text.size();
    if (!closed) ledger->total += text.size();
    queue.push_back(std::move(text));
  }
  void popFront() {
    bytes -= queue.front().size();
    if (!closed) ledger->total -= queue.front().size();
    queue.pop_front();
  }
  void close() {
    release();
    closed = true;
    drained.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(*socket).socket().close(ignored);
  }

 private:
  // A closed outbox no longer counts: what it holds goes with the write in progress.
  void release() {
    if (closed) return;
    ledger->total -= bytes;
    ledger->open.erase(this);
  }
};

// Closes the sockets with the largest backlog until all together fit the ledger's limit.
void enforceTotalBacklog(BacklogLedger& ledger) {
  while (ledger.total > ledger.limit && !ledger.open.empty()) {
    auto largest = *std::max_element(ledger.open.begin(), ledger.open.end(),
                                     [](const Outbox* a, const Outbox* b) { return a->bytes < b->bytes; });
    logWarn("loopback server: the pages' unsent answers passed " + std::to_string(ledger.limit) +
            " bytes; the socket holding " + std::to_string(largest->bytes) + " of them is closed");
    largest->close();
  }
}

asio::awaitable<void> drainOutbox(std::shared_ptr<Outbox> outbox) {
  while (!outbox->queue.empty() && !outbox->closed) {
    outbox->socket->text(true);
    auto [ec, written] = co_await outbox->socket->async_write(asio::buffer(outbox->queue.front()), kTuple);
    (void)written;
    outbox->popFront();
    if (ec) outbox->close();
    if (!outbox->full()) outbox->drained.cancel();
  }
  outbox->queue.clear();
  outbox->bytes = 0;
  outbox->writing = false;
  outbox->drained.cancel();
}

void post(const std::shared_ptr<Outbox>& outbox, std::string text) {
  if (outbox->closed) return;
  // The reader stops at the limit, so only events can pile up this far: the page reads
  // nothing at all.
  if (outbox->bytes + text.size() > 4 * outbox->limit) {
    logWarn("loopback server: a page took none of its last " + std::to_string(outbox->bytes) +
            " bytes; its socket is closed");
    outbox->close();
    return;
  }
  outbox->add(std::move(text));
  enforceTotalBacklog(*outbox->ledger);
  if (outbox->closed || outbox->writing) return;
  outbox->writing = true;
  asio::co_spawn(outbox->socket->get_executor(), drainOutbox(outbox), reportFailure);
}

std::string tooLargeAnswer() {
  return RpcRouter::errorAnswer(
      nullptr, RpcErrorCode::MessageTooLarge,
      "the message is larger than " + std::to_string(kMaxMessageBytes) + " bytes and was dropped");
}

// Reads messages frame by frame so that an oversized one can be skipped with an error answer
// while the session goes on, holding at most the limit in memory.
asio::awaitable<void> runSocket(std::shared_ptr<State> state, std::shared_ptr<WebSocket> socket, Request upgrade) {
  socket->set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  socket->set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(http::field::server, kServerName); }));
  socket->read_message_max(0);  // the limit is enforced below, per message
  auto [acceptError] = co_await socket->async_accept(upgrade, kTuple);
  if (acceptError) co_return;

  auto outbox = std::make_shared<Outbox>(socket, state->options.backlogLimit, state->ledger);
  Session session(state->context, [outbox](std::string text) { post(outbox, std::move(text)); });
  CloserEntry closer(*state, [&session, outbox] {
    session.detach();
    outbox->close();
  });

  beast::flat_buffer buffer;
  while (!state->stopped && !outbox->closed) {
    while (outbox->full()) {
      outbox->drained.expires_at(asio::steady_timer::time_point::max());
      co_await outbox->drained.async_wait(kTuple);
    }
    if (state->stopped || outbox->closed) break;
    buffer.clear();
    bool tooLarge = false;
    bool failed = false;
    do {
      auto [ec, n] = co_await socket->async_read_some(buffer.prepare(64 * 1024), kTuple);
      if (ec) {
        failed = true;
        break;
      }
      buffer.commit(n);
      if (buffer.size() > kMaxMessageBytes) {
        tooLarge = true;
        buffer.clear();
      }
    } while (!socket->is_message_done());
    if (failed) break;

    if (tooLarge) {
      post(outbox, tooLargeAnswer());
    } else if (!socket->got_text()) {
      post(outbox, RpcRouter::errorAnswer(nullptr, RpcErrorCode::InvalidRequest, "messages are JSON text, not binary"));
    } else {
      auto answer = co_await state->router.dispatch(session, beast::buffers_to_string(buffer.data()));
      post(outbox, std::move(answer));
    }
  }
  outbox->closed = true;
}

// Answers a request that cannot be read and closes. The rest of it is still arriving:
// closing at once would reset the connection and the client could lose the answer.
asio::awaitable<void> refuseAndClose(beast::tcp_stream& stream, Response response) {
  stream.expires_after(kLingerTimeout);
  auto [writeError, written] = co_await http::async_write(stream, response, kTuple);
  (void)written;
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  std::array<char, 16 * 1024> discard{};
  std::size_t drained = 0;
  while (!writeError && drained < kLingerBytes) {
    auto [readError, n] = co_await stream.async_read_some(asio::buffer(discard), kTuple);
    if (readError) break;
    drained += n;
  }
  stream.socket().close(ignored);
}

// 414 when the request line alone does not fit the header limit, 431 when the fields do not.
// The parser has filled in the target once it got past the request line.
http::status headerLimitStatus(const http::request_parser<http::string_body>& parser) {
  return parser.get().target().empty() ? http::status::uri_too_long : http::status::request_header_fields_too_large;
}

// Whether the request carries the token or the cookie: its connection then belongs to the page.
// A request that could not be read because it is malformed (as opposed to a connection that
// ended or timed out): it is answered 400 before the connection closes.
bool malformed(const beast::error_code& error) {
  return error.category() == http::make_error_code(http::error::bad_method).category() &&
         error != http::error::end_of_stream && error != http::error::partial_message;
}

asio::awaitable<void> serveConnection(std::shared_ptr<State> state, tcp::socket socket) {
  auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
  auto closeStream = [stream] {
    beast::error_code ignored;
    stream->socket().close(ignored);
  };
  CloserEntry closer(*state, closeStream);
  AdmissionEntry admission(*state, closer.id(), closeStream);
  beast::flat_buffer buffer;
  while (!state->stopped) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
    parser.body_limit(kMaxRequestBodyBytes);
    // A stranger has a short while to say who it is; the page's connections may idle longer.
    if (admission.admitted()) stream->expires_after(kHttpIdleTimeout);
    else stream->expires_after(state->options.requestDeadline);
    auto [readError, readBytes] = co_await http::async_read(*stream, buffer, parser, kTuple);
    (void)readBytes;
    if (readError == http::error::header_limit) {
      co_await refuseAndClose(*stream, bareResponse(*state, 11, headerLimitStatus(parser), false));
      co_return;
    }
    if (readError == http::error::body_limit) {
      co_await refuseAndClose(*stream, bareResponse(*state, 11, http::status::payload_too_large, false));
      co_return;
    }
    if (malformed(readError)) {
      co_await refuseAndClose(*stream, bareResponse(*state, 11, http::status::bad_request, false));
      co_return;
    }
    if (readError) break;
    Request request = parser.release();
    if (carriesAdmission(*state->guard, request)) admission.admit();

    if (websocket::is_upgrade(request)) {
      auto verdict = judgeUpgrade(*state->guard, request);
      if (verdict != http::status::ok) {
        auto refusal = bareResponse(*state, request, verdict);
        refusal.keep_alive(false);
        co_await http::async_write(*stream, refusal, kTuple);
        break;
      }
      stream->expires_never();
      auto ws = std::make_shared<WebSocket>(std::move(*stream));
      closer.replace([ws] {
        beast::error_code ignored;
        beast::get_lowest_layer(*ws).socket().close(ignored);
      });
      co_await runSocket(state, ws, std::move(request));
      co_return;
    }

    auto response = answerHttp(*state, request);
    bool keepAlive = response.keep_alive();
    auto [writeError, writtenBytes] = co_await http::async_write(*stream, response, kTuple);
    (void)writtenBytes;
    if (writeError || !keepAlive) break;
  }
  beast::error_code ignored;
  stream->socket().shutdown(tcp::socket::shutdown_send, ignored);
}

asio::awaitable<void> acceptLoop(std::shared_ptr<State> state) {
  while (!state->stopped) {
    auto [ec, socket] = co_await state->acceptor.async_accept(kTuple);
    if (ec) {
      if (state->stopped || !state->acceptor.is_open()) co_return;
      logWarn("loopback server: accept failed: " + ec.message());
      // Out of descriptors, say: wait a little instead of spinning on the same error.
      asio::steady_timer pause(state->acceptor.get_executor(), std::chrono::milliseconds(100));
      co_await pause.async_wait(kTuple);
      continue;
    }
    evictUnadmitted(*state);
    // Answers and events are small writes that must leave at once: with Nagle's algorithm a
    // write waits for the peer's delayed acknowledgement of the one before (40 ms here, on
    // every keystroke of a recording and every state a page first asks for).
    beast::error_code noDelayError;
    socket.set_option(tcp::no_delay(true), noDelayError);
    asio::co_spawn(state->acceptor.get_executor(), serveConnection(state, std::move(socket)), reportFailure);
  }
}

void stopNow(State& state) {
  if (state.stopped) return;
  state.stopped = true;
  beast::error_code ignored;
  state.acceptor.close(ignored);
  // Closing may end a coroutine, which removes its own entry: walk a copy.
  auto closers = state.closers;
  for (auto& [id, close] : closers) close();
}

}  // namespace

struct LoopbackServer::Impl {
  asio::io_context& io;
  ServerOptions options;
  std::shared_ptr<State> state;
  bool started = false;
  std::atomic<bool> stopped{false};  // a stop has been carried out
};

LoopbackServer::LoopbackServer(asio::io_context& io, device::DeviceLink& link, context::KvStore& store,
                               ServerOptions options)
    : impl_(std::make_unique<Impl>(io, options, std::make_shared<State>(io, link, store, options))) {
  addAllMethods(impl_->state->router);
}

LoopbackServer::~LoopbackServer() {
  auto& impl = *impl_;
  if (impl.stopped) return;
  if (impl.started && !impl.io.get_executor().running_in_this_thread() && !impl.io.stopped()) stop();
  // Here the loop runs on this thread or on none (the owner's duty, as for every object of
  // the loop): what is left is done in place.
  if (!impl.stopped) stopNow(*impl.state);
}

void LoopbackServer::start() {
  auto& state = *impl_->state;
  unsigned short wanted = impl_->options.port.value_or(0);
  tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), wanted);
  beast::error_code ec;
  state.acceptor.open(endpoint.protocol(), ec);
  if (!ec) state.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) state.acceptor.bind(endpoint, ec);
  if (!ec) state.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    beast::error_code ignored;
    state.acceptor.close(ignored);
    throw std::runtime_error("cannot listen on 127.0.0.1 port " + std::to_string(wanted) + ": " + ec.message());
  }
  state.port = state.acceptor.local_endpoint().port();
  state.guard.emplace(makeToken(), state.port);
  state.contentSecurityPolicy = state.guard->contentSecurityPolicy();
  asio::co_spawn(impl_->io, acceptLoop(impl_->state), reportFailure);
  impl_->started = true;
}

unsigned short LoopbackServer::port() const { return impl_->state->port; }

std::string LoopbackServer::startUrl() const {
  const auto& state = *impl_->state;
  if (!state.guard) return {};
  return "http://127.0.0.1:" + std::to_string(state.port) + "/?token=" + state.guard->token();
}

void LoopbackServer::setShellCommandHandler(ShellCommandHandler handler) {
  impl_->state->context.setShellCommandHandler(std::move(handler));
}

void LoopbackServer::setDesktopLayout(std::optional<std::string> layout) {
  auto& context = impl_->state->context;
  if (context.desktopLayout == layout) return;
  context.desktopLayout = std::move(layout);
  logInfo("the desktop's keyboard layout is " + context.desktopLayout.value_or("unknown") +
          "; automatic key labels follow it");
  refreshKeyLayouts(context);
}

void LoopbackServer::stop() {
  auto& impl = *impl_;
  if (impl.stopped) return;
  if (!impl.started || impl.io.get_executor().running_in_this_thread()) {
    stopNow(*impl.state);
    impl.stopped = true;
    return;
  }
  // Another thread: only the loop touches the state, however long it is busy.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  asio::post(impl.io, [state = impl.state, done] {
    stopNow(*state);
    done->set_value();
  });
  while (finished.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout) {
    // The posted stop stays queued for the loop's next run; the destructor finishes it otherwise.
    if (impl.io.stopped()) return;
  }
  impl.stopped = true;
}

}  // namespace kt::server
