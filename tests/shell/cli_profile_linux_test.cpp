// `profile ...` and `reset --factory`, run as a user would against the simulated mouse: one
// sequence of good and bad commands, each followed by what the panel's list holds, what was
// written to the mouse, and the exit code.
#include <algorithm>

#include "cli_program.h"

namespace {

using namespace kt::cli_test;
using CliProfile = CliProgram;

// The list as `profile list` shows it: display names, the one in use marked "*".
std::string listed(const Json& rows) {
  std::string out;
  for (const auto& r : rows) out += (r["active"].get<bool>() ? "*" : "") + r["displayName"].get<std::string>() + ";";
  return out;
}

TEST_F(CliProfile, PanelRulesHoldForEveryCommand) {
  writeFile("not-json.json", "{");
  writeFile("other.json", R"({"deviceModel":"R4 V2","profileData":{"name":"x","mouseKeys":[],"defaultConfig":{}}})");
  writeFile("huge.json", std::string(1024 * 1024 + 1, ' '));
  writeFile("far.json", R"({"deviceModel":"KT508WX","profileData":{"name":"Far","defaultConfig":{"report_rate":9}}})");
  const auto file = [&](const char* name) { return (dir / name).string(); };
  struct Step {
    std::string args;
    int exitCode;
    std::string said;
    const char* after;   // the list afterwards
    std::size_t writes;  // frames written to the mouse (after the connect sequence's reads)
  };
  const Step steps[] = {
      {"profile list", 0, "* Onboard configuration", "*Onboard configuration;", 0},
      {"profile create Game", 0, "  Game", "*Onboard configuration;Game;", 0},
      {"profile create Game", 2, "already exists", "*Onboard configuration;Game;", 0},
      {"profile create abcdefghijklmnopqrstu", 2, "1-20", "*Onboard configuration;Game;", 0},
      {"profile create 'a/b'", 2, "name cannot hold", "*Onboard configuration;Game;", 0},
      // The profile's bindings and settings go to the mouse.
      {"profile switch Game", 0, "* Game", "Onboard configuration;*Game;", 2},
      {"profile switch Nothing", 2, "there is no profile named \"Nothing\"", "Onboard configuration;*Game;", 0},
      {"profile rename Game Work", 0, "* Work", "Onboard configuration;*Work;", 0},
      {"profile rename Work ''", 2, "1-20", "Onboard configuration;*Work;", 0},
      {"profile export Work " + file("work.json"), 0, "Wrote \"Work\" to " + file("work.json"),
       "Onboard configuration;*Work;", 0},
      {"profile import " + file("work.json"), 0, "Imported as \"Work(1)\"", "Onboard configuration;*Work;Work(1);", 0},
      {"profile import " + file("not-json.json"), 2, "", "Onboard configuration;*Work;Work(1);", 0},
      {"profile import " + file("other.json"), 2, "", "Onboard configuration;*Work;Work(1);", 0},
      {"profile import " + file("huge.json"), 2, "too large", "Onboard configuration;*Work;Work(1);", 0},
      {"profile import " + file("far.json"), 2, "The polling rate", "Onboard configuration;*Work;Work(1);", 0},
      {"profile import " + file("missing.json"), 2, "cannot read", "Onboard configuration;*Work;Work(1);", 0},
      {"profile delete Work --yes", 2, "", "Onboard configuration;*Work;Work(1);", 0},
      {"profile delete onboardConfig --yes", 2, "cannot be deleted", "Onboard configuration;*Work;Work(1);", 0},
      {"profile delete 'Work(1)' --yes", 0, "", "Onboard configuration;*Work;", 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.args);
    clearWire();
    auto result = run(s.args + " --lang en_US");
    EXPECT_EQ(result.exitCode, s.exitCode) << result.out;
    EXPECT_TRUE(contains(result.out, s.said)) << result.out;
    EXPECT_FALSE(hasCjk(result.out)) << result.out;
    // A refusal is the one line naming its cause, never a diagnostic before it.
    if (s.exitCode == 2) { EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out; }
    if (s.exitCode == 2 && contains(s.args, "import") && !contains(s.args, "not-json") && !contains(s.args, "other") &&
        !contains(s.args, "far"))
      EXPECT_TRUE(wire().empty());  // a file that cannot be read is refused before anything is sent
    else EXPECT_EQ(writesAfterConnect().size(), s.writes);
    EXPECT_EQ(listed(readBack("profile --lang en_US list")), s.after);
  }
  // The exported file is the panel's format.
  std::ifstream exported(dir / "work.json");
  std::string text((std::istreambuf_iterator<char>(exported)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind(R"({"deviceModel":"KT508WX","profileData":{"name":"Work")", 0), 0u) << text;
  // To standard output without a file.
  auto printed = run("profile export Work --lang en_US");
  EXPECT_EQ(printed.exitCode, 0);
  EXPECT_EQ(printed.out, text + "\n");
}

TEST_F(CliProfile, DestructiveCommandsNeedYesWithoutATerminal) {
  ASSERT_EQ(run("profile create Spare").exitCode, 0);
  for (const char* args : {"profile delete Spare", "reset --factory"}) {
    SCOPED_TRACE(args);
    clearWire();
    auto result = run(args);
    EXPECT_EQ(result.exitCode, 2) << result.out;
    EXPECT_TRUE(contains(result.out, "Give --yes")) << result.out;
    EXPECT_TRUE(wire().empty());
  }
  EXPECT_EQ(readBack("profile list").size(), 2u);
}

TEST_F(CliProfile, FactoryResetRestoresTheModelsSettingsAndBindings) {
  ASSERT_EQ(run("dpi set 400,800").exitCode, 0);
  ASSERT_EQ(run("bind back F5").exitCode, 0);
  clearWire();
  auto result = run("reset --factory --yes");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  // The settings, then the mouse's own reset of its bindings.
  const auto writes = writesAfterConnect();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].substr(0, 4), "f00f");
  EXPECT_EQ(readBack("dpi")["stages"], Json::parse("[800, 1200, 1600, 3200, 6400, 12000]"));
  EXPECT_EQ(readBack("bind --lang en_US")[3]["function"], "Backward");
  EXPECT_EQ(run("reset").exitCode, 2);  // --factory is the only reset
}

}  // namespace
