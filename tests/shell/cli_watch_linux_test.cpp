// `watch --json` and `battery` as a status bar runs them: through the running program's
// service socket (here `--serve --simulate`, driven by its standard input), and straight from
// the mouse when no program runs; the lines that the simulated mouse's battery, DPI button,
// unplug and plug give, and the socket's permissions.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstdio>

#include "cli_children.h"

namespace {

using namespace kt::cli_test;
using CliWatch = CliProgram;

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
