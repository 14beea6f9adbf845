// `macro list|show|add|delete`, run as a user would against the simulated mouse: what the
// library and the mouse's memory hold afterwards, what was sent, and the exit code.
#include "cli_program.h"
#include "context/kv_store.h"

namespace {

using namespace kt::cli_test;
using CliMacroLibrary = CliProgram;

std::string macroText(const std::string& name, int type, const std::string& delay = "30") {
  return R"({"name":")" + name + R"(","type":)" + std::to_string(type) +
         R"(,"actions":[{"id":"1","type":1,"webCode":"KeyA","action":"keydown"},)"
         R"({"id":"2","type":2,"action":"","delay":)" +
         delay + R"(},{"id":"3","type":1,"webCode":"KeyA","action":"keyup"}]})";
}

// The first line of `macro dump`: the start of the macro table.
std::string firstMemoryLine(ProgramRun dump) {
  EXPECT_EQ(dump.exitCode, 0) << dump.out;
  return dump.out.substr(0, dump.out.find('\n'));
}

TEST_F(CliMacroLibrary, AddedMacroIsInTheLibraryAndTheMemoryAndCanBeBoundAndDeleted) {
  writeFile("greet.json", macroText("greet", 3));
  auto added = run("macro add " + (dir / "greet.json").string());
  ASSERT_EQ(added.exitCode, 0) << added.out;
  EXPECT_TRUE(contains(added.out, "uploaded and verified")) << added.out;
  // Two pieces and the commit, the bindings with the play mode rewritten, then the written
  // range read back.
  const auto sent = writesAfterConnect();
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[3].substr(0, 4), "f009");
  EXPECT_EQ(sent[5].substr(0, 6), "060c14");

  EXPECT_EQ(readBack("macro list"), Json::parse(R"({"macros": [{"name": "greet", "type": 3, "mend": null}],
                                                   "memory": {"used": 76, "total": 4096}})"));
  const auto shown = readBack("macro show greet");
  EXPECT_EQ(shown["actions"].size(), 3u);
  EXPECT_EQ(shown["actions"][1]["delay"], 30);
  // The macro table: the one macro starts after the table's 68 bytes.
  EXPECT_EQ(firstMemoryLine(run("macro dump")), frame("44"));

  ASSERT_EQ(run("bind back macro:greet --lang en_US").exitCode, 0);
  const auto bound = readBack("bind --lang en_US");
  EXPECT_EQ(bound[3]["function"], "greet");
  EXPECT_EQ(bound[3]["type"], 112);
  EXPECT_EQ(bound[3]["code3"], 3);  // the play mode

  auto deleted = run("macro delete greet");
  ASSERT_EQ(deleted.exitCode, 0) << deleted.out;
  EXPECT_EQ(readBack("macro list")["macros"], Json::array());
  // The button of the deleted macro has its factory function again.
  EXPECT_EQ(readBack("bind --lang en_US")[3]["function"], "Backward");
  EXPECT_EQ(firstMemoryLine(run("macro dump")), frame(""));  // an empty table
}

TEST_F(CliMacroLibrary, RefusesWhatTheCreateDialogRefusesWithNothingWritten) {
  writeFile("taken.json", macroText("taken", 0));
  ASSERT_EQ(run("macro add " + (dir / "taken.json").string()).exitCode, 0);
  struct Case {
    const char* file;
    std::string text;
    const char* said;
    bool connects;  // refused once the library is known: the reads went out
  };
  nlohmann::json big = Json::parse(macroText("big", 0));
  for (int i = 0; i < 1010; ++i) big["actions"].push_back({{"type", 1}, {"webCode", "KeyB"}, {"action", "keydown"}});
  nlohmann::json full = Json::parse(macroText("full", 0));
  for (int i = 0; i < 1004; ++i) full["actions"].push_back({{"type", 1}, {"webCode", "KeyB"}, {"action", "keydown"}});
  const Case cases[] = {
      {"again.json", macroText("taken", 0), "the library has a macro named \"taken\" already", true},
      {"long.json", macroText("abcdefghijklmnopqrstu", 0), "a macro name has at most 20 characters", true},
      {"unnamed.json", macroText("", 0), "a macro needs a name", true},
      // The profile names' rule: no control characters, none that turn the text's direction.
      {"escape.json", macroText("a\\u001b[2J", 0), "a macro name holds no control characters", true},
      {"newline.json", macroText("a\\nfake", 0), "a macro name holds no control characters", true},
      {"bidi.json", macroText("a\\u202egnp.exe", 0), "a macro name holds no control characters", true},
      {"mode.json", macroText("m", 1), "play mode 1 is not offered", true},
      {"big.json", big.dump(), "but only 4096 bytes fit", false},
      // Fits the memory alone, but not beside the macro the library has: the save refuses it.
      {"full.json", full.dump(), "4096", true},
      {"delay.json", macroText("d", 0, "70000"), "event 2: the delay 70000 is not", false},
      {"two.json", macroText("a", 0) + "," + macroText("b", 0), "is not one macro", false},
      {"list.json", "[" + macroText("a", 0) + "]", "is not one macro", false},
      {"broken.json", "{", "is not JSON", false},
      {"missing.json", "", "cannot read", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (std::string(c.file) != "missing.json") writeFile(c.file, c.text);
    clearWire();
    auto result = run("macro add " + (dir / c.file).string());
    EXPECT_EQ(result.exitCode, 2) << result.out;
    EXPECT_TRUE(contains(result.out, c.said)) << result.out;
    EXPECT_FALSE(contains(result.out, "Added")) << result.out;
    if (c.connects) EXPECT_TRUE(writesAfterConnect().empty());
    else EXPECT_TRUE(wire().empty());
  }
  EXPECT_EQ(readBack("macro list")["macros"].size(), 1u);
  for (const char* args : {"macro show nothing", "macro delete nothing"}) {
    SCOPED_TRACE(args);
    clearWire();
    auto result = run(args);
    EXPECT_EQ(result.exitCode, 2) << result.out;
    EXPECT_TRUE(contains(result.out, "no macro named \"nothing\"")) << result.out;
    EXPECT_TRUE(writesAfterConnect().empty());
  }
}

// A name stored by an older version (or by hand) may hold what a terminal acts on: listed
// escaped, never raw.
TEST_F(CliMacroLibrary, StoredNamesWithControlCharactersAreListedEscaped) {
  {
    kt::context::KvStore store(dir / "store.sqlite3");
    store.set("macro_KT508WX", R"([{"name":"a\u001b[2Jb\nfake\\ \u202e\u0007","type":0,"actions":[]}])");
  }
  const auto list = run("macro list");
  ASSERT_EQ(list.exitCode, 0) << list.out;
  EXPECT_TRUE(contains(list.out, "a\\u{1B}[2Jb\\u{A}fake\\\\ \\u{202E}\\u{7}  (mode 0)\n")) << list.out;
  EXPECT_FALSE(contains(list.out, "\x1b")) << list.out;
  const auto show = run("macro show " + std::string("'a\x1b[2Jb\nfake\\ \u202e\x07'"));
  EXPECT_TRUE(contains(show.out, "Macro:  a\\u{1B}[2Jb")) << show.out;
}

}  // namespace
