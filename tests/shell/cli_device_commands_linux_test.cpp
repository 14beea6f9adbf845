// The device subcommands of the program, run as a user would against the simulated mouse.
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_program.h"

namespace {

using namespace kt::cli_test;
using CliDevice = CliProgram;

TEST_F(CliDevice, InfoRunsTheConnectSequenceAndStoresTheProfile) {
  auto result = run("info --json --lang en_US");
  ASSERT_EQ(result.exitCode, 0) << result.out;
  auto info = nlohmann::json::parse(result.out);
  EXPECT_EQ(info["deviceName"], "KT508WX");
  EXPECT_EQ(info["deviceId"], "KT508WX");
  // The stored value stays; the readable one follows the language.
  EXPECT_EQ(info["connectMode"], "有线连接");
  EXPECT_EQ(info["connection"], "Wired");
  EXPECT_EQ(info["deviceVersion"], "2.0.1");
  EXPECT_EQ(info["battery"], 80);
  EXPECT_EQ(info["chargeFlag"], 0);
  EXPECT_EQ(info["hasMacroType4"], true);
  EXPECT_EQ(info["profileIndex"], 0);
  EXPECT_EQ(info["storedProfileFound"], false);
  ASSERT_EQ(info["mouseKeys"].size(), 5u);
  EXPECT_EQ(info["mouseKeys"][0]["keyName"], "Left button");
  EXPECT_EQ(info["mouseKeys"][4]["code1"], 16);
  EXPECT_EQ(info["mouseConfigInfo"]["dpi_index"], 1);
  EXPECT_EQ(info["mouseConfigInfo"]["dpi6_value"], 12000);
  EXPECT_EQ(wire(), (std::vector<std::string>{frame("f003"), frame("f030a50b2e010101"), frame("f008a50b2c"),
                                              frame("f00ea50b2e010101")}));

  // The second run finds the profile the first one stored; names follow the language.
  auto again = run("info --json --lang zh_CN");
  ASSERT_EQ(again.exitCode, 0) << again.out;
  auto second = nlohmann::json::parse(again.out);
  EXPECT_EQ(second["storedProfileFound"], true);
  EXPECT_NE(second["mouseKeys"][0]["keyName"], "Left button");
  EXPECT_EQ(second["mouseConfigInfo"], info["mouseConfigInfo"]);
}

// In English every command says everything in English, its refusals included.
TEST_F(CliDevice, EnglishCommandsPrintNoChinese) {
  const char* commands[] = {"info", "dpi", "perf", "bind", "bind --list-functions", "macro list", "profile list",
                            "profile create 'a/b'", "profile create abcdefghijklmnopqrstu", "bind right nothing",
                            "dpi set 50", "perf set rate=7", "devices"};
  for (const auto* args : commands) {
    SCOPED_TRACE(args);
    const auto result = run(std::string(args) + " --lang en_US");
    EXPECT_FALSE(result.out.empty());
    EXPECT_FALSE(hasCjk(result.out)) << result.out;
  }
}

TEST_F(CliDevice, InfoRefusesAnUnknownLanguage) {
  auto result = run("info --lang fr_FR");
  EXPECT_EQ(result.exitCode, 2) << result.out;
}

TEST_F(CliDevice, UploadedLibraryIsInTheMemoryOfTheNextRun) {
  writeFile("lib.json",
            R"([{"name":"a","type":0,"actions":[{"id":"1","type":1,"webCode":"KeyA","action":"keydown"},)"
            R"({"id":"2","type":2,"action":"","delay":30},{"id":"3","type":1,"webCode":"KeyA","action":"keyup"}]}])");
  auto upload = run("macro upload " + (dir / "lib.json").string());
  ASSERT_EQ(upload.exitCode, 0) << upload.out;
  // Two pieces and the commit, then the two pieces read back.
  const auto sent = wire();
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[3], frame("060c3800"));
  EXPECT_EQ(sent[4], frame("060c143800"));

  auto dump = run("macro dump");
  ASSERT_EQ(dump.exitCode, 0) << dump.out;
  std::istringstream lines(dump.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 64u);
  EXPECT_EQ(rows[0], frame("44"));
  EXPECT_EQ(rows[1], "000080001e00420402008204" + std::string(104, 'f'));
  EXPECT_EQ(rows[63], std::string(128, 'f'));
  auto json = run("macro dump --json");
  ASSERT_EQ(json.exitCode, 0) << json.out;
  EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json(rows));
}

TEST_F(CliDevice, LibraryThatIsNotAnArrayOrDoesNotFitIsRefusedBeforeAnythingIsSent) {
  nlohmann::json big = nlohmann::json::array();
  big.push_back({{"name", "big"}, {"type", 0}, {"actions", nlohmann::json::array()}});
  for (int i = 0; i < 1008; ++i) big[0]["actions"].push_back({{"type", 1}, {"webCode", "KeyA"}, {"action", "keydown"}});
  writeFile("big.json", big.dump());
  writeFile("object.json", R"({"name":"a","actions":[]})");
  writeFile("broken.json", "[{");
  writeFile("nul.json", std::string("[]\0[{}]", 6));
  writeFile("deep.json", std::string(100000, '[') + std::string(100000, ']'));
  auto withDelay = [](const std::string& delay) {
    return R"([{"name":"first","type":0,"actions":[]},{"name":"slow","type":0,"actions":[)"
           R"({"type":1,"webCode":"KeyA","action":"keydown"},{"type":2,"action":"","delay":)" +
           delay + "}]}]";
  };
  for (const char* delay : {"1e400", "-5", "70000", "0", "30.5", "1e300"}) writeFile(std::string("delay") + delay + ".json", withDelay(delay));
  struct Case {
    const char* file;
    const char* message;
  };
  for (auto c : {Case{"big.json", "needs 4100 bytes of macro memory, but only 4096 bytes fit"},
                 Case{"object.json", "not a macro library"}, Case{"broken.json", "is not JSON"},
                 Case{"nul.json", "it holds a NUL byte"}, Case{"deep.json", "nests deeper than 64 levels"},
                 Case{"missing.json", "cannot read"},
                 // Delays are named by their macro and event, refused rather than wrapped or clamped.
                 Case{"delay1e400.json", "macro 2 (\"slow\"), event 2: a number is too large"},
                 Case{"delay-5.json", "macro 2 (\"slow\"), event 2: the delay -5 is not a whole number of milliseconds from 1 to 65535"},
                 Case{"delay70000.json", "macro 2 (\"slow\"), event 2: the delay 70000 is not"},
                 Case{"delay0.json", "event 2: the delay 0 is not"},
                 Case{"delay30.5.json", "event 2: the delay 30.5 is not"},
                 Case{"delay1e300.json", "event 2: the delay 1e+300 is not"}}) {
    auto result = run("macro upload " + (dir / c.file).string());
    EXPECT_EQ(result.exitCode, 2) << c.file;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
    EXPECT_TRUE(wire().empty()) << c.file;
  }
}

}  // namespace
