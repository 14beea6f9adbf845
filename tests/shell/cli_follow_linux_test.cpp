// Profiles that follow what runs, as the running program (`--serve --simulate`) does it: a rule
// naming a process holds while a real process of that name runs, and `run --profile` holds
// its profile while its command runs, whatever the rules say meanwhile.
#include <memory>

#include "cli_children.h"

namespace {

using namespace kt::cli_test;

// The sleep byte of the last settings write in a wire log (-1 for none).
int lastSleepWritten(const fs::path& log) {
  int sleep = -1;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.size() >= 128 && line.compare(2, 4, "0fae") == 0) sleep = std::stoi(line.substr(2 * 52, 2), nullptr, 16);
  return sleep;
}

struct Running {
  RuntimeFolder runtime;
  std::vector<std::string> env = environmentWith(runtime.path.string());
  std::unique_ptr<Child> serve, watch;

  explicit Running(const fs::path& dir) {
    serve = std::make_unique<Child>(std::vector<std::string>{program().string(), "--serve", "--simulate", "--data-dir",
                                                             dir.string(), "--sim-log", (dir / "serve.log").string()},
                                    env);
    EXPECT_EQ(serve->line().rfind("http://127.0.0.1:", 0), 0u);
    watch = std::make_unique<Child>(std::vector<std::string>{program().string(), "watch", "--json"}, env);
    EXPECT_EQ(said(watch->line()), is(R"({"event":"connected","mode":"wired"})"));
    EXPECT_EQ(said(watch->line()), is(R"({"event":"battery","level":80,"charging":false})"));
  }
};

struct CliFollow : CliProgram {
  // "Game" sleeps after 7 minutes, the onboard configuration after the mouse's default.
  void makeGame(const std::string& app) {
    const std::string commands[] = {"profile create Game", "profile switch Game", "perf set sleep=7",
                                    "profile switch onboardConfig", "profile apps Game --add " + app};
    for (const auto& command : commands) ASSERT_EQ(run(command).exitCode, 0) << command;
  }
};

TEST_F(CliFollow, AProcessRuleHoldsWhileAProcessOfThatNameRuns) {
  makeGame("process:kt-proc-game");
  const int onboardSleep = lastSleepWritten(dir / "wire.log");
  ASSERT_NE(onboardSleep, 7);
  Running running(dir);

  // A real process of the rule's name: a copy of sleep(1) under it.
  fs::copy_file("/bin/sleep", dir / "kt-proc-game");
  fs::permissions(dir / "kt-proc-game", fs::perms::owner_all);
  auto game = std::make_unique<Child>(std::vector<std::string>{(dir / "kt-proc-game").string(), "600"}, running.env);
  // The settings the mouse took, then the switch, told once the mouse answered.
  EXPECT_EQ(said(running.watch->line()), is(R"({"event":"settings","changed":["sleep_light"]})"));
  EXPECT_EQ(said(running.watch->line()),
            is(R"({"event":"profile","profile":"Game","reason":"process","app":"kt-proc-game"})"));
  EXPECT_EQ(lastSleepWritten(dir / "serve.log"), 7);

  game.reset();  // ended
  EXPECT_EQ(said(running.watch->line()), is(R"({"event":"settings","changed":["sleep_light"]})"));
  EXPECT_EQ(said(running.watch->line()), is(R"({"event":"profile","profile":"onboardConfig","reason":"returned"})"));
  EXPECT_EQ(lastSleepWritten(dir / "serve.log"), onboardSleep);
}

TEST_F(CliFollow, ARunHoldsItsProfileWhileItsCommandRunsAndTheFollowerResumesAfter) {
  makeGame("kt-game");
  ASSERT_EQ(run("profile create Edit").exitCode, 0);
  Running running(dir);
  auto& watch = *running.watch;
  const auto sync = [&](const std::string& mark) {
    running.serve->write("sync " + mark);
    EXPECT_EQ(running.serve->line(), "synced " + mark);
  };

  running.serve->write("focus kt-game");
  EXPECT_EQ(said(watch.line()), is(R"({"event":"settings","changed":["sleep_light"]})"));
  EXPECT_EQ(said(watch.line()), is(R"({"event":"profile","profile":"Game","reason":"application","app":"kt-game"})"));

  // The command reads one line of the run's standard input, then ends.
  Child launched(
      {program().string(), "run", "--profile", "Edit", "--simulate", "--data-dir", dir.string(), "--", "head", "-n1"},
      running.env);
  EXPECT_EQ(said(watch.line()), is(R"({"event":"settings","changed":["sleep_light"]})"));
  EXPECT_EQ(said(watch.line()), is(R"({"event":"profile","profile":"Edit","reason":"run"})"));
  // Windows come and go while it runs: the follower switches nothing.
  running.serve->write("focus xterm");
  sync("away");
  running.serve->write("focus kt-game");
  sync("back");
  running.serve->write("focus xterm");
  sync("away-again");
  launched.write("done");
  EXPECT_EQ(said(watch.line()), is(R"({"event":"settings","changed":["sleep_light"]})"));
  EXPECT_EQ(said(watch.line()), is(R"({"event":"profile","profile":"Game","reason":"returned"})"));

  // Released: the window in front (no rule names it) brings back the user's own choice.
  EXPECT_EQ(said(watch.line()), is(R"({"event":"settings","changed":["sleep_light"]})"));
  EXPECT_EQ(said(watch.line()), is(R"({"event":"profile","profile":"onboardConfig","reason":"returned"})"));
}

}  // namespace
