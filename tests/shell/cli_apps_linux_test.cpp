// `profile apps` and `run --profile`, run as a user would against the simulated mouse: the
// rules as `profile list --json` gives them, kept through a rename and dropped with the
// profile, and a command run with a profile in use that is put back when it ends.
#include "cli_program.h"

namespace {

using namespace kt::cli_test;
using CliApps = CliProgram;

std::string appsOf(const Json& rows) {
  std::string out;
  for (const auto& r : rows) {
    out += r["name"].get<std::string>() + ":";
    for (const auto& a : r["apps"]) out += a.get<std::string>() + ",";
    out += ";";
  }
  return out;
}

TEST_F(CliApps, RulesAreListedKeptThroughARenameAndGoWithTheProfile) {
  ASSERT_EQ(run("profile create Game").exitCode, 0);
  ASSERT_EQ(run("profile create Edit").exitCode, 0);
  struct Step {
    std::string args;
    int exitCode;
    const char* said;
    const char* after;
  };
  const Step steps[] = {
      {"profile apps Game --add steam --add ' dota2 '", 0, "steam\ndota2\n", "onboardConfig:;Game:steam,dota2,;Edit:;"},
      {"profile apps Edit --add STEAM", 2, "already follows a profile", "onboardConfig:;Game:steam,dota2,;Edit:;"},
      {"profile apps Edit --add ''", 2, "Type the application", "onboardConfig:;Game:steam,dota2,;Edit:;"},
      {"profile apps Edit --add code --remove nothing", 0, "code\n", "onboardConfig:;Game:steam,dota2,;Edit:code,;"},
      {"profile apps Game --remove DOTA2", 0, "steam\n", "onboardConfig:;Game:steam,;Edit:code,;"},
      {"profile apps Nothing --add x", 2, "there is no profile named", "onboardConfig:;Game:steam,;Edit:code,;"},
      {"profile rename Edit Writing", 0, "", "onboardConfig:;Game:steam,;Writing:code,;"},
      {"profile delete Game --yes", 0, "", "onboardConfig:;Writing:code,;"},
      {"profile create Game", 0, "", "onboardConfig:;Writing:code,;Game:;"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.args);
    clearWire();
    auto result = run(s.args + " --lang en_US");
    EXPECT_EQ(result.exitCode, s.exitCode) << result.out;
    EXPECT_TRUE(contains(result.out, s.said)) << result.out;
    // Naming applications sends nothing to the mouse.
    EXPECT_TRUE(writesAfterConnect().empty());
    EXPECT_EQ(appsOf(readBack("profile list")), s.after);
  }
}

TEST_F(CliApps, RunUsesTheProfileWhileTheCommandRunsAndPutsTheOneBeforeBack) {
  ASSERT_EQ(run("profile create Game").exitCode, 0);
  ASSERT_EQ(run("dpi set 400").exitCode, 0);  // lands in the onboard configuration
  clearWire();
  const auto options = " --simulate --data-dir " + dir.string() + " --sim-log " + (dir / "wire.log").string();
  const auto during = dir / "during.json";
  // The command looks at the mouse itself while it runs, then fails with its own code.
  const auto command = program().string() + " run --profile Game" + options + " -- sh -c '" + program().string() +
                       " profile list --json" + options + " > " + during.string() + "; exit 5' 2>&1";
  const auto exitCode = [](const std::string& line) {
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(exitCode(command), 5);
  std::ifstream in(during);
  const auto rows = Json::parse(in);
  EXPECT_TRUE(rows[1]["active"].get<bool>()) << rows.dump();
  EXPECT_TRUE(readBack("profile list")[0]["active"].get<bool>());
  EXPECT_EQ(readBack("dpi")["stages"][0], 400);
  // Two switches, each the panel's bindings and settings: the one to Game, the one back.
  std::size_t settings = 0;
  for (const auto& f : wire()) settings += f.rfind("f00fae", 0) == 0;
  EXPECT_EQ(settings, 2u);

  // The options come before "--": everything after it is the command's.
  const auto runWith = program().string() + " run" + options + " --profile ";
  EXPECT_EQ(exitCode(runWith + "Nothing -- true 2>/dev/null"), 2);
  EXPECT_EQ(exitCode(runWith + "Game -- /nonexistent/program 2>/dev/null"), 127);
  EXPECT_TRUE(readBack("profile list")[0]["active"].get<bool>());
}

}  // namespace
