// `bind`, run as a user would against the simulated mouse: which arguments write a binding
// (the wire log), what the mouse holds afterwards (read back by the next run) and the exit code.
#include "cli_program.h"

namespace {

using namespace kt::cli_test;
using CliBind = CliProgram;

// Position, name as shown in English, type and codes of one button after the command.
struct Binding {
  int position;
  const char* function;
  int type, code1, code2;
};

void expectBinding(const Json& bindings, const Binding& b) {
  ASSERT_EQ(bindings.size(), 5u) << bindings;
  const auto& key = bindings[static_cast<std::size_t>(b.position)];
  EXPECT_EQ(key["position"], b.position);
  EXPECT_EQ(key["function"], b.function) << key;
  EXPECT_EQ(key["type"], b.type) << key;
  EXPECT_EQ(key["code1"], b.code1) << key;
  EXPECT_EQ(key["code2"], b.code2) << key;
}

TEST_F(CliBind, PrintsTheFiveButtonsInTheChosenLanguage) {
  const auto english = readBack("bind --lang en_US");
  expectBinding(english, {0, "Left button", 32, 1, 0});
  expectBinding(english, {3, "Backward", 32, 8, 0});
  EXPECT_EQ(english[4]["button"], "forward");
  const auto chinese = readBack("bind --lang zh_CN");
  expectBinding(chinese, {1, "右键", 32, 2, 0});
  EXPECT_EQ(wire().size(), 2 * kConnectReads.size());
}

TEST_F(CliBind, GivesAButtonAPaletteFunctionByItsNameInEitherLanguage) {
  struct Case {
    const char* args;
    Binding after;
  };
  const Case cases[] = {
      {"bind back F5 --lang en_US", {3, "F5", 16, 0, 62}},
      // Read back, the binding is named by the first palette row with its codes (as the views name it).
      {"bind 4 ctrl+c --lang en_US", {4, "Copy", 16, 1, 6}},
      {"bind middle Play/Pause --lang en_US", {2, "Play/Pause", 48, 205, 0}},
      {"bind right 复制 --lang zh_CN", {1, "Copy", 16, 1, 6}},
      // English names are taken whatever the language.
      {"bind right 'scroll wheel up' --lang zh_CN", {1, "Scroll wheel up", 33, 56, 1}},
      {"bind 后退 F5 --lang zh_CN", {3, "F5", 16, 0, 62}},
      {"bind Forward DPI --lang zh_CN", {4, "DPI", 33, 85, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    freshMouse();
    auto result = run(c.args);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "Bound:")) << result.out;
    const auto writes = writesAfterConnect();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].substr(0, 4), "f009");  // the bindings write
    expectBinding(readBack("bind --lang en_US"), c.after);
  }
}

TEST_F(CliBind, RefusesWhatNoViewCanDoWithNothingWritten) {
  struct Case {
    const char* args;
    const char* said;
    bool connects;  // the refusal needs the mouse's library: the reads went out
  };
  const Case cases[] = {
      {"bind left F5 --lang en_US", "Left button modification not allowed", false},
      {"bind 0 F5 --lang en_US", "Left button modification not allowed", false},
      {"bind 5 F5", "\"5\" is not a button", false},
      {"bind wheel F5", "\"wheel\" is not a button", false},
      {"bind right nothing", "\"nothing\" is not a function", false},
      {"bind right", "give the button's new function", false},
      {"bind right macro:", "give the macro's name", false},
      {"bind right F5 --lang fr_FR", "", false},
      {"bind right macro:missing", "the macro library has no macro named \"missing\"", true},
      {"bind reset left", "\"left\" is not a button", false},
      {"bind reset 9", "\"9\" is not a button", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto result = runFresh(c.args, 2, c.said);
    EXPECT_FALSE(contains(result.out, "Bound:")) << result.out;
    if (c.connects) EXPECT_TRUE(writesAfterConnect().empty());
    else EXPECT_TRUE(wire().empty());
  }
}

TEST_F(CliBind, ResetRestoresOneButtonOrAll) {
  ASSERT_EQ(run("bind back F5").exitCode, 0);
  ASSERT_EQ(run("bind forward F6").exitCode, 0);
  clearWire();
  auto one = run("bind reset back --lang en_US");
  EXPECT_EQ(one.exitCode, 0) << one.out;
  EXPECT_EQ(writesAfterConnect().size(), 1u);
  auto after = readBack("bind --lang en_US");
  expectBinding(after, {3, "Backward", 32, 8, 0});
  expectBinding(after, {4, "F6", 16, 0, 63});

  clearWire();
  auto all = run("bind reset --lang en_US");
  EXPECT_EQ(all.exitCode, 0) << all.out;
  EXPECT_EQ(writesAfterConnect().size(), 1u);
  expectBinding(readBack("bind --lang en_US"), {4, "Forward", 32, 16, 0});
}

TEST_F(CliBind, ListsEveryFunctionWithItsEnglishName) {
  const auto functions = readBack("bind --list-functions --lang zh_CN");
  ASSERT_TRUE(functions.is_array());
  auto find = [&](const char* english) {
    for (const auto& f : functions)
      if (f["english"] == english) return f;
    return Json();
  };
  EXPECT_EQ(find("Copy")["name"], "复制");
  EXPECT_EQ(find("Copy")["palette"], "systemKey");
  EXPECT_EQ(find("F5")["palette"], "keyboardKey");
  EXPECT_EQ(find("Ctrl + C")["palette"], "order");
  // Listing needs no mouse.
  EXPECT_TRUE(wire().empty());
}

}  // namespace
