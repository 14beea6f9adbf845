// `watch --json` and `battery` as a status bar runs them: through the running program's
// service socket (here `--serve --simulate`, driven by its standard input), and straight from
// the mouse when no program runs; the lines that the simulated mouse's battery, DPI button,
// unplug and plug give, and the socket's permissions.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "cli_program.h"

extern char** environ;

namespace {

using namespace kt::cli_test;
using CliWatch = CliProgram;

// A process with its standard input and output on pipes.
struct Child {
  pid_t pid = 0;
  int in = -1, out = -1;
  std::string buffered;

  Child(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int toChild[2], fromChild[2];
    EXPECT_EQ(::pipe(toChild), 0);
    EXPECT_EQ(::pipe(fromChild), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    in = toChild[1];
    out = fromChild[0];
  }
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    ::close(in);
    ::close(out);
  }
  void write(const std::string& line) {
    const auto text = line + "\n";
    EXPECT_EQ(::write(in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // The next line it prints; empty when none comes within a generous bound (a hung program).
  std::string line() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      if (auto at = buffered.find('\n'); at != std::string::npos) {
        auto text = buffered.substr(0, at);
        buffered.erase(0, at + 1);
        return text;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{out, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[4096];
      const auto n = ::read(out, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffered.append(chunk, static_cast<std::size_t>(n));
    }
  }
};

// What a line says, without the address (which a new connection changes).
Json said(const std::string& line) {
  auto event = Json::parse(line, nullptr, false);
  if (!event.is_object()) return "not JSON: " + line;
  EXPECT_TRUE(event.contains("address")) << line;
  EXPECT_EQ(event["mouse"], "KT508WX") << line;
  event.erase("address");
  event.erase("mouse");
  return event;
}

Json is(const char* text) { return Json::parse(text); }

std::vector<std::string> environmentWith(const std::string& runtime) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) env.emplace_back(*e);
  env.push_back("XDG_RUNTIME_DIR=" + runtime);
  return env;
}

// The simulated mouse's controls and the lines each gives, after the state at the start.
void expectTheControlsLines(Child& controls, Child& watch) {
  EXPECT_EQ(said(watch.line()), is(R"({"event":"connected","mode":"wired"})"));
  EXPECT_EQ(said(watch.line()), is(R"({"event":"battery","level":80,"charging":false})"));
  const std::pair<const char*, std::vector<const char*>> steps[] = {
      {"battery 40", {R"({"event":"battery","level":40,"charging":false})"}},
      {"battery 41 charging", {R"({"event":"battery","level":41,"charging":true})"}},
      {"dpi-button", {R"({"event":"dpi","stage":3})"}},
      {"report-rate 1", {R"({"event":"reportRate","rate":250})"}},
      {"unplug", {R"({"event":"disconnected"})"}},
      {"plug", {R"({"event":"connected","mode":"wired"})", R"({"event":"battery","level":41,"charging":true})"}},
  };
  for (const auto& [control, lines] : steps) {
    SCOPED_TRACE(control);
    controls.write(control);
    for (const char* line : lines) EXPECT_EQ(said(watch.line()), is(line));
  }
}

TEST_F(CliWatch, ThroughTheRunningProgramsSocketOnlyTheUserReaches) {
  const auto runtime = dir / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const auto env = environmentWith(runtime.string());
  Child serve({program().string(), "--serve", "--simulate", "--data-dir", (dir / "data").string()}, env);
  ASSERT_EQ(serve.line().rfind("http://127.0.0.1:", 0), 0u);  // listening, and so is the service

  const auto socket = runtime / "kt508wx" / "service.sock";
  struct stat info {};
  ASSERT_EQ(::lstat(socket.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::lstat(socket.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  Child watch({program().string(), "watch", "--json"}, env);
  expectTheControlsLines(serve, watch);

  Child battery({program().string(), "battery"}, env);
  EXPECT_EQ(battery.line(), "KT508WX 41% charging");
  Child batteryJson({program().string(), "battery", "--json"}, env);
  EXPECT_EQ(said(batteryJson.line()), is(R"({"level":41,"charging":true})"));
}

// A runtime folder of the test's own for the commands it runs, as a user's session has one;
// short, since a socket's path has 108 bytes.
struct RuntimeFolder {
  fs::path path = fs::temp_directory_path() / ("ktrt" + std::to_string(::getpid()));
  std::optional<std::string> before;
  RuntimeFolder() {
    fs::create_directories(path);
    fs::permissions(path, fs::perms::owner_all);
    if (const char* was = std::getenv("XDG_RUNTIME_DIR")) before = was;
    ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~RuntimeFolder() {
    if (before) ::setenv("XDG_RUNTIME_DIR", before->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(path);
  }
};

// Writes one request to the running program's socket as any program of the user's could.
void request(const fs::path& socket, const std::string& line) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const auto text = line + "\n";
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

TEST_F(CliWatch, CommandLineChangesReachTheWatchers) {
  const RuntimeFolder runtime;
  const auto env = environmentWith(runtime.path.string());
  Child serve({program().string(), "--serve", "--simulate", "--data-dir", dir.string()}, env);
  ASSERT_EQ(serve.line().rfind("http://127.0.0.1:", 0), 0u);
  Child watch({program().string(), "watch", "--json"}, env);
  EXPECT_EQ(said(watch.line()), is(R"({"event":"connected","mode":"wired"})"));
  EXPECT_EQ(said(watch.line()), is(R"({"event":"battery","level":80,"charging":false})"));

  ASSERT_EQ(run("profile create Game").exitCode, 0);
  ASSERT_EQ(run("profile switch Game").exitCode, 0);
  EXPECT_EQ(said(watch.line()), is(R"({"event":"profile","profile":"Game","reason":"commandLine"})"));

  // What the store contradicts, another data folder's news, and what is no news are not told.
  const auto socket = runtime.path / "kt508wx" / "service.sock";
  const Json data{{"dataDir", fs::weakly_canonical(dir).string()}};
  request(socket, "tell " + Json{{"product", "KT508WX"},
                                 {"event", "profile"},
                                 {"profile", "onboardConfig"},
                                 {"reason", "panel"},
                                 {"dataDir", data["dataDir"]}}
                                .dump());
  request(socket, R"(tell {"product":"KT508WX","event":"settings","changed":["lod_value"],"dataDir":"/elsewhere"})");
  request(socket, "tell {\"product\":[[[[[[[[]]]]]]]]}");
  request(socket, "tell " + std::string(4096, 'x'));
  Child battery({program().string(), "battery"}, env);
  EXPECT_EQ(battery.line(), "KT508WX 80%");

  ASSERT_EQ(run("perf set sleep=7").exitCode, 0);
  EXPECT_EQ(said(watch.line()), is(R"({"event":"settings","changed":["sleep_light"]})"));
  ASSERT_EQ(run("bind back F5").exitCode, 0);
  EXPECT_EQ(said(watch.line()), is(R"({"event":"settings","changed":["bindings"]})"));
}

TEST_F(CliWatch, StraightFromTheMouseWhenNoProgramRuns) {
  // A runtime folder where nothing answers.
  const auto env = environmentWith((dir / "nothing").string());
  Child watch({program().string(), "watch", "--json", "--simulate", "--data-dir", (dir / "data").string()}, env);
  expectTheControlsLines(watch, watch);

  Child text({program().string(), "watch", "--simulate", "--data-dir", (dir / "data").string()}, env);
  EXPECT_EQ(text.line(), "connected KT508WX wired");
  EXPECT_EQ(text.line(), "battery KT508WX 41% charging");

  Child battery({program().string(), "battery", "--simulate", "--data-dir", (dir / "data").string()}, env);
  EXPECT_EQ(battery.line(), "KT508WX 41% charging");
}

}  // namespace
