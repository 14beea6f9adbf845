// The bash completion the program writes from its command definitions, run in bash: what it
// offers after each typed line.
#include "cli_program.h"

namespace {

using namespace kt::cli_test;
using CliCompletion = CliProgram;

TEST_F(CliCompletion, OffersTheSubcommandsOptionsAndValuesOfEachLevel) {
  auto script = run("--bash-completion");
  ASSERT_EQ(script.exitCode, 0) << script.out;
  writeFile("completion.bash", script.out);
  writeFile("lib.json", "[]");
  ASSERT_EQ(run("profile create \"Game Two\"").exitCode, 0);
  const auto data = " --data-dir " + dir.string();
  struct Case {
    std::string words;  // the typed words, the last one being completed
    std::string offered;
  };
  const Case cases[] = {
      {"kt508wx pro", "profile"},
      {"kt508wx profile ",
       "list switch create rename delete export import apps share --help --version --simulate "
       "--sim-ungranted --sim-log --data-dir --verbose --lang --layout --serve --port"},
      {"kt508wx profile de", "delete"},
      {"kt508wx hi", "history"},
      {"kt508wx profile delete --y", "--yes"},
      {"kt508wx dpi s", "set select"},
      {"kt508wx dpi set --sel", "--select"},
      {"kt508wx bind --lang ", "zh_CN en_US"},
      {"kt508wx bind reset --la", "--lang --layout"},
      {"kt508wx macro ",
       "upload dump list show add delete --help --version --simulate --sim-ungranted --sim-log "
       "--data-dir --verbose --lang --layout --serve --port"},
      // File arguments: names of files.
      {"kt508wx macro upload " + dir.string() + "/li", dir.string() + "/lib.json"},
      {"kt508wx reset --",
       "--help --factory --yes --version --simulate --sim-ungranted --sim-log --data-dir --verbose "
       "--lang --layout --serve --port"},
      {"kt508wx dpi --simulate --js", "--json"},
      // The values a positional argument names: buttons, and the settings' key= forms.
      {"kt508wx bind ",
       "reset right middle back forward --help --json --list-functions --version --simulate "
       "--sim-ungranted --sim-log --data-dir --verbose --lang --layout --serve --port"},
      {"kt508wx bind reset m", "middle"},
      {"kt508wx perf set w", "wake="},
      {"kt508wx nothing", ""},
      // Names the program reads: functions, and the stored profiles (quoted for the shell),
      // in the line's language, from the line's data folder.
      {"kt508wx --lang en_US bind right F1", "F1 F10 F11 F12"},
      {"kt508wx bind right --js", "--json"},
      {"kt508wx" + data + " --lang en_US profile switch ", "Onboard\\ configuration Game\\ Two"},
      {"kt508wx" + data + " profile delete --yes G", "Game\\ Two"},
      {"kt508wx" + data + " run --profile G", "Game\\ Two"},
      {"kt508wx" + data + " profile rename Game\\ Two G", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const auto source = "PATH=" + kt::cli_test::program().parent_path().string() + ":$PATH; source " +
                        (dir / "completion.bash").string() + "; COMP_WORDS=(" + c.words +
                        (c.words.back() == ' ' ? "''" : "") + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _kt508wx; " +
                        "echo \"${COMPREPLY[*]}\"";
    writeFile("case.sh", source);
    FILE* pipe = ::popen(("bash " + (dir / "case.sh").string()).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 4096> buffer{};
    while (auto n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(out, c.offered + "\n");
  }
}

// A mistyped command is refused with the nearest one named; a word far from any is not guessed at.
TEST_F(CliCompletion, AMistypedCommandNamesTheNearest) {
  const std::pair<const char*, const char*> cases[] = {
      {"dpi sett 800", "Did you mean \"kt508wx dpi set\"?"},
      {"devics", "Did you mean \"kt508wx devices\"?"},
      {"--lang en_US porfile list", "Did you mean \"kt508wx profile\"?"},
      {"macro uplaod x.json", "Did you mean \"kt508wx macro upload\"?"},
      {"profile sw Work", "Did you mean \"kt508wx profile switch\"?"},
      {"elephant", nullptr},
      {"dpi set", nullptr},
  };
  for (const auto& [args, said] : cases) {
    SCOPED_TRACE(args);
    const auto result = run(args);
    EXPECT_EQ(result.exitCode, 2) << result.out;
    if (said) EXPECT_TRUE(contains(result.out, said)) << result.out;
    else EXPECT_FALSE(contains(result.out, "Did you mean")) << result.out;
  }
}

}  // namespace
