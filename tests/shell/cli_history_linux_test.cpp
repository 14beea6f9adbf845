// `history` and `restore`, run as a user would against the simulated mouse: each destructive
// command leaves an entry, `restore N` puts the mouse and the lists back (read back by the
// next runs), asks first, and refuses a number the history does not hold.
#include "cli_program.h"

namespace {

using namespace kt::cli_test;

using CliHistory = CliProgram;

TEST_F(CliHistory, DestructiveCommandsAreListedNewestFirstAndRestoreBringsTheirStateBack) {
  EXPECT_EQ(readBack("history"), Json::array());
  ASSERT_EQ(run("dpi set 900,1700").exitCode, 0);
  ASSERT_EQ(run("bind backward F5").exitCode, 0);
  ASSERT_EQ(run("profile create Game").exitCode, 0);
  const auto dpi = readBack("dpi");
  const auto bindings = readBack("bind");
  const auto profiles = readBack("profile list");

  ASSERT_EQ(run("reset --factory --yes").exitCode, 0);
  ASSERT_EQ(run("profile delete Game --yes").exitCode, 0);
  EXPECT_NE(readBack("dpi"), dpi);
  EXPECT_NE(readBack("bind"), bindings);

  auto history = readBack("history --lang en_US");
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0]["number"], 1);
  EXPECT_EQ(history[0]["text"], "Profile Game deleted");
  EXPECT_EQ(history[1]["text"], "Factory reset");
  auto listed = run("history --lang en_US");
  EXPECT_TRUE(contains(listed.out, "1  ")) << listed.out;
  EXPECT_TRUE(contains(listed.out, "  Factory reset")) << listed.out;

  // Without a terminal the question needs --yes; a number the history lacks is refused.
  auto asked = run("restore 2");
  EXPECT_EQ(asked.exitCode, 2);
  EXPECT_TRUE(contains(asked.out, "Give --yes")) << asked.out;
  clearWire();
  auto missing = run("restore 5 --yes");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(contains(missing.out, "the history has no entry 5; it holds 2")) << missing.out;
  EXPECT_EQ(writesAfterConnect(), std::vector<std::string>{});
  EXPECT_EQ(run("restore 0 --yes").exitCode, 2);

  auto restored = run("restore 2 --yes --lang en_US");
  EXPECT_EQ(restored.exitCode, 0) << restored.out;
  EXPECT_TRUE(contains(restored.out, "kept before: Factory reset")) << restored.out;
  EXPECT_EQ(readBack("dpi"), dpi);
  EXPECT_EQ(readBack("bind"), bindings);
  EXPECT_EQ(readBack("profile list"), profiles);

  // The restore is undoable: it is in the history itself.
  history = readBack("history --lang en_US");
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0]["what"], "restore");
}

// A library of one macro pressing and releasing `key`, as the program stores one.
std::string macroJson(const std::string& name, const std::string& key) {
  return R"({"name":")" + name + R"(","type":3,"actions":[{"id":"1","type":1,"webCode":")" + key +
         R"(","action":"keydown"},{"id":"2","type":2,"action":"","delay":30},{"id":"3","type":1,"webCode":")" + key +
         R"(","action":"keyup"}]})";
}

TEST_F(CliHistory, ARawLibraryUploadIsKeptAndRestoreBringsTheStoredLibraryBack) {
  writeFile("greet.json", macroJson("greet", "KeyA"));
  ASSERT_EQ(run("macro add " + (dir / "greet.json").string()).exitCode, 0);
  const auto memory = run("macro dump").out;
  const auto library = readBack("macro list");

  writeFile("other.json", "[" + macroJson("other", "KeyB") + "]");
  ASSERT_EQ(run("macro upload " + (dir / "other.json").string()).exitCode, 0);
  ASSERT_NE(run("macro dump").out, memory);
  const auto history = readBack("history --lang en_US");
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history[0]["text"], "Macro library other.json uploaded to the mouse");
  EXPECT_EQ(readBack("history --lang zh_CN")[0]["text"], "宏库 other.json 上传到鼠标");

  ASSERT_EQ(run("restore 1 --yes").exitCode, 0);
  EXPECT_EQ(run("macro dump").out, memory);
  EXPECT_EQ(readBack("macro list"), library);
}

}  // namespace
