/*
 * Answers one-line requests on a Unix socket, and holds the client side that sends them. start()
 * prepares the path and spawns accept(), which spawns a serve() for an accepted client; serve()
 * reads the request, queues answers through send() and flush(), and the connection ends in drop().
 * These share State on the core's loop without locks. Pending operations keep State alive after
 * ServiceSocket has gone, and `stopped` then tells them to leave the core alone. The client
 * functions use blocking connections of their own.
 */
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <istream>
#include <set>

#include "base/console.h"
#include "base/json_input.h"
#include "context/profile_store.h"
#include "shell/service_socket.h"

namespace kt::shell {

namespace asio = boost::asio;
using local = asio::local::stream_protocol;

std::optional<std::filesystem::path> serviceSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An empty or relative value counts as no runtime folder.
  if (!runtime || runtime[0] != '/') return std::nullopt;
  return std::filesystem::path(runtime) / "kt508wx" / "service.sock";
}

namespace {

// The folder is ours and nobody else's: made 0700, or found so (not a link, our own).
bool privateFolder(const std::filesystem::path& folder) {
  ::mkdir(folder.c_str(), 0700);
  struct stat info {};
  // lstat does not follow a link, so a link fails S_ISDIR even when it leads to a proper folder.
  // The mask 077 refuses any group or other permission: 0750 leaves 050 and is refused, 0700
  // leaves 0.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0) {
    logWarn("the service is not started: " + folder.string() + " is not a folder of this user's alone");
    return false;
  }
  return true;
}

// The kernel supplies the peer's user, not the client; a failed query counts as another user.
bool samePeerUser(int fd) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// A request is one short word, or a news (a few short names); anything longer is no client
// of ours.
constexpr std::size_t kMaxRequest = 2048;
constexpr std::string_view kTell = "tell ";

// Sender and receiver both name the data folder through this, so that a relative path or a link
// compares equal to the full path: "data" run from /home/u becomes "/home/u/data".
std::string folderName(const std::filesystem::path& folder) {
  std::error_code ignored;
  return std::filesystem::weakly_canonical(std::filesystem::absolute(folder), ignored).string();
}
// A client that stops reading is dropped once this much waits for it.
constexpr std::size_t kMaxBacklog = 1 << 20;

}  // namespace

struct ServiceSocket::State : std::enable_shared_from_this<ServiceSocket::State> {
  struct Client {
    local::socket socket;
    std::deque<std::string> out;
    // Bytes in `out`, including the line being written; a line is subtracted only once it is fully
    // written.
    std::size_t waiting = 0;
    bool writing = false;
    bool closeAfter = false;
    int listener = 0;
    explicit Client(asio::io_context& io) : socket(io) {}
  };

  AppCore& core;
  views::ServiceEvents& events;
  local::acceptor acceptor;
  std::filesystem::path path;
  std::set<std::shared_ptr<Client>> clients;
  bool stopped = false;

  State(AppCore& core, views::ServiceEvents& events) : core(core), events(events), acceptor(core.io) {}

  // Only one write may run per socket, so a line that comes during a write just queues and flush()
  // reaches it later. With 1,048,500 bytes waiting, a 100-byte line makes 1,048,600, over the
  // 1,048,576 allowed, and drops the client.
  void send(const std::shared_ptr<Client>& client, std::string line) {
    client->waiting += line.size();
    if (client->waiting > kMaxBacklog) return drop(client);
    client->out.push_back(std::move(line));
    if (!client->writing) flush(client);
  }

  void flush(const std::shared_ptr<Client>& client) {
    if (client->out.empty()) {
      client->writing = false;
      if (client->closeAfter) drop(client);
      return;
    }
    client->writing = true;
    auto self = shared_from_this();
    // The buffer points into the front string, which must stay put until the handler pops it;
    // push_back on a deque leaves references to its elements valid. The captured `client` keeps
    // the queue alive even after drop().
    asio::async_write(client->socket, asio::buffer(client->out.front()),
                      [self, client](const boost::system::error_code& ec, std::size_t) {
                        if (ec || self->stopped) return self->drop(client);
                        client->waiting -= client->out.front().size();
                        client->out.pop_front();
                        self->flush(client);
                      });
  }

  // May run more than once for a client, for example from a failed write and again from serve().
  // Zeroing `listener` keeps a later call from touching `events`, which may be gone by then.
  void drop(const std::shared_ptr<Client>& client) {
    if (client->listener) events.removeListener(client->listener);
    client->listener = 0;
    boost::system::error_code ignored;
    client->socket.close(ignored);
    clients.erase(client);
  }

  asio::awaitable<void> serve(std::shared_ptr<Client> client) {
    auto self = shared_from_this();
    // A request that fills the buffer without a newline ends the read with an error, and the
    // client is dropped.
    asio::streambuf buffer(kMaxRequest);
    boost::system::error_code ec;
    co_await asio::async_read_until(client->socket, buffer, '\n', asio::redirect_error(asio::use_awaitable, ec));
    if (ec || stopped) co_return drop(client);
    std::istream in(&buffer);
    std::string request;
    std::getline(in, request);
    if (request == "battery") {
      for (const auto& event : events.snapshot())
        if (event["event"] == "battery") send(client, event.dump() + "\n");
      // Lines may still be in flight, so flush() drops the client once the queue is empty. Without
      // any battery event no write was started, and the drop happens here.
      client->closeAfter = true;
      if (!client->writing) drop(client);
      co_return;
    }
    if (request.rfind(kTell, 0) == 0) {
      told(request.substr(kTell.size()));
      co_return drop(client);
    }
    if (request == "hold") {
      // The hold is in place before "held" is sent, so a client that has read the answer can rely
      // on it.
      if (core.follower) core.follower->hold();
      send(client, "held\n");
      char byte = 0;
      co_await client->socket.async_read_some(asio::buffer(&byte, 1), asio::redirect_error(asio::use_awaitable, ec));
      // Once the service has stopped, the follower may be gone with it.
      if (!stopped && core.follower) core.follower->release();
      co_return drop(client);
    }
    if (request != "watch") co_return drop(client);
    // Nothing suspends between the snapshot and listen(), so no event handled on this loop falls
    // between the two.
    for (const auto& event : events.snapshot()) send(client, event.dump() + "\n");
    // The listener holds the client weakly; otherwise `events` would keep a departed client alive.
    std::weak_ptr<Client> weak = client;
    client->listener = events.listen([this, weak](const views::ServiceEvents::Json& event) {
      if (auto c = weak.lock()) send(c, event.dump() + "\n");
    });
    // Reading on tells when the client goes.
    char byte = 0;
    // A further byte ends the wait just as a close does, so a watcher must stay silent after its
    // request.
    co_await client->socket.async_read_some(asio::buffer(&byte, 1), asio::redirect_error(asio::use_awaitable, ec));
    drop(client);
  }

  void told(std::string_view text) {
    const auto json = parseOutsideJson<nlohmann::json>(text, 4);
    auto news = context::newsFromJson(json);
    if (!news) return logWarn("the service ignored a news it cannot read");
    // A command line on another data folder (another simulated mouse, a test) is not ours.
    if (!json.contains("dataDir") || json["dataDir"] != folderName(core.dataDir)) return;
    // The store says which profile is in use: a news that the store contradicts is not told.
    if (news->event == "profile" && context::storedProfileNames(*core.store, news->product).active != news->profile)
      return logWarn("the service ignored a profile news the store does not hold");
    events.tell(*news);
  }

  asio::awaitable<void> accept() {
    auto self = shared_from_this();
    while (!stopped) {
      auto client = std::make_shared<Client>(core.io);
      boost::system::error_code ec;
      co_await acceptor.async_accept(client->socket, asio::redirect_error(asio::use_awaitable, ec));
      // Closing the acceptor in the destructor ends the wait here; `stopped` is tested before
      // anything of the core is used.
      if (stopped || ec == asio::error::operation_aborted) co_return;
      if (ec) continue;
      // The folder keeps others out already; the peer's user is checked all the same.
      if (!samePeerUser(client->socket.native_handle())) {
        logWarn("the service refused a client of another user");
        continue;
      }
      // Registered before serve() starts, so that the destructor finds this client and can close
      // it.
      clients.insert(client);
      asio::co_spawn(core.io, serve(client), asio::detached);
    }
  }
};

ServiceSocket::ServiceSocket(AppCore& core, views::ServiceEvents& events)
    : state_(std::make_shared<State>(core, events)) {}

ServiceSocket::~ServiceSocket() {
  state_->stopped = true;
  boost::system::error_code ignored;
  state_->acceptor.close(ignored);
  // Iterates over a copy, because drop() erases from `clients`.
  for (const auto& client : std::set(state_->clients)) state_->drop(client);
  if (!state_->path.empty()) ::unlink(state_->path.c_str());
}

bool ServiceSocket::start() {
  auto path = serviceSocketPath();
  if (!path) {
    logInfo("the service is not started: XDG_RUNTIME_DIR names no folder");
    return false;
  }
  if (!privateFolder(path->parent_path())) return false;
  // sun_path must also hold the closing zero byte: with its 108 bytes on Linux, 107 characters fit
  // and 108 are refused.
  if (path->string().size() >= sizeof(sockaddr_un::sun_path)) {
    logWarn("the service is not started: " + path->string() + " is too long for a socket");
    return false;
  }
  // A socket left by a copy that ended without removing it answers nobody: it is replaced.
  // One that answers belongs to a running copy, which keeps it.
  if (std::filesystem::exists(std::filesystem::symlink_status(*path))) {
    local::socket probe(state_->core.io);
    boost::system::error_code ec;
    probe.connect(local::endpoint(path->string()), ec);
    if (!ec) {
      logInfo("the service is not started: another copy answers at " + path->string());
      return false;
    }
    ::unlink(path->c_str());
  }
  // Each step runs only if those before it succeeded. The mode is set before listen(), since
  // nobody can connect until then.
  boost::system::error_code ec;
  state_->acceptor.open(local(), ec);
  if (!ec) state_->acceptor.bind(local::endpoint(path->string()), ec);
  if (!ec) ::chmod(path->c_str(), 0600);
  if (!ec) state_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    logWarn("the service is not started: " + path->string() + ": " + ec.message());
    return false;
  }
  // Set only after success, so that a copy that did not start never unlinks the socket of the one
  // that answers.
  state_->path = *path;
  asio::co_spawn(state_->core.io, state_->accept(), asio::detached);
  logInfo("answering scripts at " + path->string());
  return true;
}

bool askRunningProgram(const std::string& request, const std::function<void(const std::string&)>& line) {
  auto path = serviceSocketPath();
  // A path too long for a socket is one no running copy listens at (start() refuses it).
  if (!path || path->string().size() >= sizeof(sockaddr_un::sun_path)) return false;
  asio::io_context io;
  local::socket socket(io);
  boost::system::error_code ec;
  socket.connect(local::endpoint(path->string()), ec);
  if (ec) return false;
  asio::write(socket, asio::buffer(request + "\n"), ec);
  if (ec) return false;
  // Kept across the loop: one read may bring several lines, and the rest waits here for the next
  // turn. The loop ends when the other side closes, so "watch" blocks for as long as the program
  // serves it.
  asio::streambuf buffer;
  for (;;) {
    asio::read_until(socket, buffer, '\n', ec);
    if (ec) break;
    std::istream in(&buffer);
    std::string text;
    std::getline(in, text);
    line(text);
  }
  return true;
}

FollowerHold::FollowerHold() {
  auto path = serviceSocketPath();
  if (!path || path->string().size() >= sizeof(sockaddr_un::sun_path)) return;
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zeroed first, so the path copied without its terminator still ends in a zero byte.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path->c_str(), path->string().size());
  constexpr char kHold[] = "hold\n";
  // sizeof counts the literal's closing zero, so 6 - 1 = 5 bytes are sent.
  bool held = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::write(fd_, kHold, sizeof kHold - 1) == static_cast<ssize_t>(sizeof kHold - 1);
  // Held once answered: a switch of the run's before it would race the follower. A copy
  // that does not answer within 2 s is not waited for longer.
  pollfd answer{fd_, POLLIN, 0};
  char text[5] = {};
  held = held && ::poll(&answer, 1, 2000) == 1 && ::read(fd_, text, sizeof text) == 5 &&
         std::string_view(text, 5) == "held\n";
  if (!held && fd_ >= 0) {
    ::close(fd_);
    // Marks that nothing is held, so the destructor does not close the descriptor again.
    fd_ = -1;
  }
}

// Closing is the release: it ends the one-byte read in serve(), which then lets the follower go.
FollowerHold::~FollowerHold() {
  if (fd_ >= 0) ::close(fd_);
}

void tellRunningProgram(const context::MouseNews& news, const std::filesystem::path& dataDir) {
  auto path = serviceSocketPath();
  if (!path || path->string().size() >= sizeof(sockaddr_un::sun_path)) return;
  asio::io_context io;
  local::socket socket(io);
  boost::system::error_code ec;
  socket.connect(local::endpoint(path->string()), ec);
  auto json = context::newsToJson(news);
  // told() compares this with its own folder and ignores news from another one.
  json["dataDir"] = folderName(dataDir);
  if (!ec) asio::write(socket, asio::buffer(std::string(kTell) + json.dump() + "\n"), ec);
}

}  // namespace kt::shell
