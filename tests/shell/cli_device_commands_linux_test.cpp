// The device subcommands of the program, run as a user would against the simulated mouse.
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_program.h"

namespace {

using namespace kt::cli_test;
using CliDevice = CliProgram;

// Two runs share one data folder, so the second can find what the first stored. The wire log keeps
// growing from run to run, so it is compared before the second run adds its own connect frames.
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
  // An assertion rather than an expectation, because the checks below index entries 0 and 4, the
  // two ends of the list.
  ASSERT_EQ(info["mouseKeys"].size(), 5u);
  EXPECT_EQ(info["mouseKeys"][0]["keyName"], "Left button");
  EXPECT_EQ(info["mouseKeys"][4]["code1"], 16);
  EXPECT_EQ(info["mouseConfigInfo"]["dpi_index"], 1);
  EXPECT_EQ(info["mouseConfigInfo"]["dpi6_value"], 12000);
  // Whole vectors are compared, so a missing, extra or reordered connect frame fails here, not
  // only a wrong one.
  EXPECT_EQ(wire(), (std::vector<std::string>{frame("f003"), frame("f030a50b2e010101"), frame("f008a50b2c"),
                                              frame("f00ea50b2e010101")}));

  // The second run finds the profile the first one stored; names follow the language.
  auto again = run("info --json --lang zh_CN");
  ASSERT_EQ(again.exitCode, 0) << again.out;
  auto second = nlohmann::json::parse(again.out);
  EXPECT_EQ(second["storedProfileFound"], true);
  EXPECT_NE(second["mouseKeys"][0]["keyName"], "Left button");
  // The language may change names only: the settings read from the mouse must be equal in both
  // runs.
  EXPECT_EQ(second["mouseConfigInfo"], info["mouseConfigInfo"]);
}

// In English every command says everything in English, its refusals included.
TEST_F(CliDevice, EnglishCommandsPrintNoChinese) {
  // Mixes commands that succeed with arguments the program refuses, which is why the loop checks
  // the text and not the exit code.
  const char* commands[] = {"info",
                            "dpi",
                            "perf",
                            "bind",
                            "bind --list-functions",
                            "macro list",
                            "profile list",
                            "profile create 'a/b'",
                            "profile create abcdefghijklmnopqrstu",
                            "bind right nothing",
                            "dpi set 50",
                            "perf set rate=7",
                            "devices"};
  for (const auto* args : commands) {
    SCOPED_TRACE(args);
    const auto result = run(std::string(args) + " --lang en_US");
    // Without this check a command that printed nothing would pass the next one.
    EXPECT_FALSE(result.out.empty());
    EXPECT_FALSE(hasCjk(result.out)) << result.out;
  }
}

// An unknown language ends in exit code 2, the code this suite also expects for refused macro
// files; the program does not fall back to another language.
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
  // The two pieces and the commit are entries 0 to 2, so the read-back is entries 3 and 4. The log
  // was taken before the dump below, whose own reads would lengthen it.
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent[3], frame("060c3800"));
  EXPECT_EQ(sent[4], frame("060c143800"));

  auto dump = run("macro dump");
  ASSERT_EQ(dump.exitCode, 0) << dump.out;
  std::istringstream lines(dump.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // 64 rows of 64 bytes are the 4096 bytes of macro memory.
  ASSERT_EQ(rows.size(), 64u);
  EXPECT_EQ(rows[0], frame("44"));
  // Each entry is 4 bytes, 8 hex digits. After the empty one comes the key press with its delay,
  // low byte first: 30 ms is 1e00. Three entries take 24 digits, and 104 digits of f fill the row
  // to 128.
  EXPECT_EQ(rows[1], "000080001e00420402008204" + std::string(104, 'f'));
  EXPECT_EQ(rows[63], std::string(128, 'f'));
  auto json = run("macro dump --json");
  ASSERT_EQ(json.exitCode, 0) << json.out;
  EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json(rows));
}

TEST_F(CliDevice, LibraryThatIsNotAnArrayOrDoesNotFitIsRefusedBeforeAnythingIsSent) {
  nlohmann::json big = nlohmann::json::array();
  big.push_back({{"name", "big"}, {"type", 0}, {"actions", nlohmann::json::array()}});
  // One event too many: 64 bytes before the entries, 4 for the empty entry and 1008 * 4 = 4032 for
  // the events make 4100, while 1007 events would fill the 4096 exactly.
  for (int i = 0; i < 1008; ++i) big[0]["actions"].push_back({{"type", 1}, {"webCode", "KeyA"}, {"action", "keydown"}});
  writeFile("big.json", big.dump());
  writeFile("object.json", R"({"name":"a","actions":[]})");
  writeFile("broken.json", "[{");
  // The explicit length keeps the bytes after the NUL. Built from the bare literal, the string
  // would end at "[]", a valid empty library.
  writeFile("nul.json", std::string("[]\0[{}]", 6));
  // The brackets balance, so only the depth is wrong with this file.
  writeFile("deep.json", std::string(100000, '[') + std::string(100000, ']'));
  // The delay is pasted in as raw text, so a case can hold a number out of range, a string or a
  // boolean. It sits in the second event of the second macro, which is the place the messages must
  // name.
  auto withDelay = [](const std::string& delay) {
    return R"([{"name":"first","type":0,"actions":[]},{"name":"slow","type":0,"actions":[)"
           R"({"type":1,"webCode":"KeyA","action":"keydown"},{"type":2,"action":"","delay":)" +
           delay + "}]}]";
  };
  for (const char* delay : {"1e400", "-5", "65536", "70000", "1e12", "30.5", "1e300", "true"})
    writeFile(std::string("delay") + delay + ".json", withDelay(delay));
  writeFile("delayabc.json", withDelay("\"abc\""));
  // The pasted text closes the first delay object and opens a second. Each value is in range
  // alone, but 65535 + 1 = 65536 no longer fits 16 bits.
  writeFile("pause.json", withDelay("65535},{\"type\":2,\"delay\":1"));
  // A fuzzing finding: a name that is not text beside a delay out of range.
  writeFile("named2.json", R"([{"name":2,"type":0,"actions":[{"type":2,"delay":70000}]}])");
  struct Case {
    const char* file;
    const char* message;
  };
  // missing.json is never written above, so its case covers a path that cannot be read.
  for (auto c :
       {Case{"big.json", "needs 4100 bytes of macro memory, but only 4096 bytes fit"},
        Case{"object.json", "not a macro library"}, Case{"broken.json", "is not JSON"},
        Case{"nul.json", "it holds a NUL byte"}, Case{"deep.json", "nests deeper than 64 levels"},
        Case{"missing.json", "cannot read"},
        // Delays are named by their macro and event, refused rather than wrapped or clamped.
        Case{"delay1e400.json", "macro 2 (\"slow\"), event 2: a number is too large"},
        Case{"delay-5.json",
             "macro 2 (\"slow\"), event 2: the delay -5 is not a whole number of milliseconds from 1 to 65535"},
        Case{"delay65536.json", "macro 2 (\"slow\"), event 2: the delay 65536 is not"},
        Case{"delay70000.json", "macro 2 (\"slow\"), event 2: the delay 70000 is not"},
        Case{"delay1e12.json", "event 2: the delay 1000000000000.0 is not"},
        Case{"delay30.5.json", "event 2: the delay 30.5 is not"},
        Case{"delay1e300.json", "event 2: the delay 1e+300 is not"},
        Case{"delayabc.json", "event 2: the delay \"abc\" is not"},
        Case{"delaytrue.json", "event 2: the delay true is not"},
        // Consecutive delays are one pause of 16 bits.
        Case{"pause.json", "macro 2 (\"slow\"), events 2 to 3: the delays add up to 65536 ms"},
        Case{"named2.json", "macro 1, event 1: the delay 70000 is not"}}) {
    auto result = run("macro upload " + (dir / c.file).string());
    EXPECT_EQ(result.exitCode, 2) << c.file;
    EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
    // The log spans all the runs of this test, so a frame sent by an earlier case would show here
    // too.
    EXPECT_TRUE(wire().empty()) << c.file;
  }
}

// The stored format's delay of 0 (or none) is 10 ms, and the delays between two events are
// one pause: what the mouse's memory holds after the upload.
TEST_F(CliDevice, ADelayOfZeroOrNoneIsTenMillisecondsAndDelaysAddUp) {
  // The first delay is 0 and the second has no value, so each counts as 10 ms and the pause is 20.
  // The last one, 65535, is the largest a pause can hold.
  writeFile("zero.json", R"([{"name":"z","type":0,"actions":[{"type":1,"webCode":"KeyA","action":"keydown"},)"
                         R"({"type":2,"action":"","delay":0},{"type":2,"action":"time"},)"
                         R"({"type":1,"webCode":"KeyA","action":"keyup"},{"type":2,"delay":65535}]}])");
  auto upload = run("macro upload " + (dir / "zero.json").string());
  ASSERT_EQ(upload.exitCode, 0) << upload.out;
  auto dump = run("macro dump");
  ASSERT_EQ(dump.exitCode, 0) << dump.out;
  // Row 1 is bytes 64-127: the empty event, then pause 20 (0x14) and pause 65535.
  EXPECT_EQ(dump.out.substr(129, 24),
            "00008000"
            "14004204"
            "ffff8204")
      << dump.out;
}

}  // namespace
