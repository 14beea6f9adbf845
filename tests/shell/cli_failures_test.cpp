// The device subcommands against a mouse that cannot be reached or does not keep what it is
// told: no failure may end in a success message or exit code 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "hid/udev_rule.h"
#include "shell/cli_bind_commands.h"
#include "shell/cli_commands.h"
#include "shell/cli_device_commands.h"
#include "shell/cli_macro_commands.h"
#include "shell/cli_profile_commands.h"
#include "shell/cli_settings_commands.h"
#include "temp_dir.h"

namespace kt::shell {
namespace {

// What one command left behind. The exit code starts at -1 so that an unset result cannot pass for
// success, and the two streams are kept apart because many tests require that a failed command
// print nothing on standard output.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs one subcommand in this process on a fresh simulated mouse that `breakIt` damages first.
Outcome runWith(const std::function<void(sim::SimMouse&)>& breakIt, const std::function<int(AppCore&)>& command) {
  // Declared before the core, so the folder is removed only after the core that uses it is gone.
  // Each call gets a new folder and a new mouse, so nothing carries over between runs; a test that
  // needs earlier state must create it inside `command`.
  testing::TempDir dir;
  CoreOptions options;
  options.simulate = true;
  // Keeps a mouse plugged into the test machine out of the run.
  options.realDevices = false;
  options.dataDir = dir.path().string();
  AppCore core(options);
  // The damage is in place before the command starts, so it also hits the reads the command makes
  // on connecting. Damage that must come later is applied inside `command` instead.
  breakIt(*core.simMouse);
  Outcome result;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  result.exitCode = command(core);
  result.out = ::testing::internal::GetCapturedStdout();
  result.err = ::testing::internal::GetCapturedStderr();
  return result;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Writes a library of one macro, a press and a release of one key, and returns its path. The
// caller owns the folder and must keep it alive while the path is in use.
std::string libraryFile(const testing::TempDir& dir) {
  const auto file = (dir / "library.json").string();
  std::ofstream(file) << R"([{"name":"m","type":0,"actions":[
      {"id":"a","type":1,"webCode":"KeyA","action":"keydown"},
      {"id":"b","type":1,"webCode":"KeyA","action":"keyup"}]}])";
  return file;
}

// The mouse is there but may not be opened, so a command must fail before any frame goes out.
const auto deny = [](sim::SimMouse& m) { m.accessDenied = true; };
// The fix a refusal names is what this machine has: its installed rule, else the package.
std::string fixHere() {
#ifdef _WIN32
  return "permission denied on sim:";  // no udev there: the node alone
#endif
  // The rule is looked up as the test runs, so the expected text is right both on a machine that
  // has the rule and on one that does not.
  const auto rule = device::installedUdevRule();
  return rule ? "the udev rule " + *rule + " is installed but not applied" : "install the kt508wx package";
}
// The text given here comes back in the message, where the send test looks for it in brackets.
const auto failWrites = [](sim::SimMouse& m) { m.writeFailure = "short write"; };
// Matches every frame, the connect reads included. The narrower predicates below let the
// connection succeed and lose only chosen answers.
const auto silence = [](sim::SimMouse& m) { m.dropAnswersWhere([](const Bytes&) { return true; }); };

// The same raw frame meets three faults. Refused access and a failed write mean it never left, so
// both are failures with a reason; a frame that went out and got no answer is a success that
// prints an empty line.
TEST(CliFailures, SendTellsAFrameThatNeverWentOutFromAnUnansweredOne) {
  auto send = [](AppCore& core) { return runSendCommand(core, {"f003"}); };

  auto denied = runWith(deny, send);
  EXPECT_EQ(denied.exitCode, kExitFailure);
  EXPECT_TRUE(denied.out.empty()) << denied.out;
  EXPECT_TRUE(contains(denied.err, "kt508wx send: permission denied on sim:")) << denied.err;
  EXPECT_TRUE(contains(denied.err, fixHere())) << denied.err;
  EXPECT_FALSE(contains(denied.err, "build/")) << "a build folder is not on the user's machine: " << denied.err;

  auto failed = runWith(failWrites, send);
  EXPECT_EQ(failed.exitCode, kExitFailure);
  EXPECT_TRUE(contains(failed.err, "kt508wx send: the command could not be written to the mouse (short write)"))
      << failed.err;

  // An empty answer is a valid outcome of a raw command.
  auto unanswered = runWith(silence, send);
  EXPECT_EQ(unanswered.exitCode, kExitOk);
  EXPECT_EQ(unanswered.out, "\n");
}

// A mouse that cannot be opened leaves nothing to print. When just one read goes unanswered, the
// rest is still printed, but the exit code must be a failure and the message must name the missing
// read.
TEST(CliFailures, InfoFailsWhenNothingWasReadAndNamesTheReadsWithoutAnswer) {
  auto info = [](AppCore& core) { return runInfoCommand(core, CliCommandOptions{true, "en_US", {}}); };

  auto denied = runWith(deny, info);
  EXPECT_EQ(denied.exitCode, kExitFailure);
  EXPECT_TRUE(denied.out.empty()) << "the model's defaults must not pass for the mouse's: " << denied.out;
  EXPECT_TRUE(contains(denied.err, "kt508wx info: permission denied on sim:")) << denied.err;
  EXPECT_TRUE(contains(denied.err, fixHere())) << denied.err;

  // Byte 1 equal to 14 is the f00e frame, the settings read that messages call getMouseConfigInfo.
  // The other connect reads are answered, hence the output that is not empty.
  auto silent = runWith([](sim::SimMouse& m) { m.dropAnswersWhere([](const Bytes& f) { return f[1] == 14; }); }, info);
  EXPECT_EQ(silent.exitCode, kExitFailure);
  EXPECT_FALSE(silent.out.empty());
  EXPECT_TRUE(contains(silent.err, "kt508wx info: the mouse did not answer getMouseConfigInfo")) << silent.err;
}

TEST(CliFailures, CommandsThatChangeTheMouseRefuseOneItsUserMayNotOpen) {
  // The name is only the start of the expected message: "dpi" also matches a line that begins with
  // "kt508wx dpi set:".
  const std::pair<const char*, std::function<int(AppCore&)>> commands[] = {
      {"dpi", [](AppCore& core) { return runDpiSetCommand(core, "900", std::nullopt, "en_US"); }},
      {"perf", [](AppCore& core) { return runPerfSetCommand(core, {"sleep=5"}, "en_US"); }},
      {"reset", [](AppCore& core) { return runFactoryResetCommand(core, true, "en_US"); }},
  };
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    auto denied = runWith(deny, command);
    EXPECT_EQ(denied.exitCode, kExitFailure);
    EXPECT_TRUE(denied.out.empty()) << denied.out;
    // One line, naming the cause and the fix; no diagnostic before it.
    EXPECT_EQ(denied.err.rfind(std::string("kt508wx ") + name, 0), 0u) << denied.err;
    // Counting line breaks holds the command to a single line, so a second message for the same
    // cause would fail.
    EXPECT_EQ(std::count(denied.err.begin(), denied.err.end(), '\n'), 1) << denied.err;
    EXPECT_TRUE(contains(denied.err, "permission denied on sim:")) << denied.err;
    EXPECT_TRUE(contains(denied.err, fixHere())) << denied.err;
  }
}

// Goes through the stages at which an upload can fail: opening the mouse, writing, a piece left
// unanswered, and a commit that was answered but not kept. The last can be found only by reading
// the memory back.
TEST(CliFailures, MacroUploadReportsUnreachableMiceSilentPiecesAndWhatDidNotStick) {
  testing::TempDir files;
  const auto library = libraryFile(files);
  auto upload = [&](AppCore& core) { return runMacroUploadCommand(core, library); };

  auto denied = runWith(deny, upload);
  EXPECT_EQ(denied.exitCode, kExitFailure);
  EXPECT_FALSE(contains(denied.out, "Uploaded")) << denied.out;
  EXPECT_TRUE(contains(denied.err, fixHere())) << denied.err;
  EXPECT_FALSE(contains(denied.err, "build/")) << "a build folder is not on the user's machine: " << denied.err;

  auto failed = runWith(failWrites, upload);
  EXPECT_EQ(failed.exitCode, kExitFailure);
  EXPECT_FALSE(contains(failed.out, "Uploaded")) << failed.out;
  EXPECT_TRUE(contains(failed.err, "could not be written")) << failed.err;

  // An upload sends its pieces first, with no connect reads before them, so the one lost answer
  // belongs to the piece at address 0.
  auto silentPiece = runWith([](sim::SimMouse& m) { m.dropNextAnswers(1); }, upload);
  EXPECT_EQ(silentPiece.exitCode, kExitFailure);
  EXPECT_TRUE(contains(silentPiece.err, "did not answer 1 of 2 pieces (addresses 0)")) << silentPiece.err;

  // The mouse answers everything but keeps no commit: the read-back finds the difference.
  auto forgetful = runWith(
      [](sim::SimMouse& m) { m.ignoreFramesWhere([](const Bytes& f) { return f[0] == 240 && f[1] == 16; }); }, upload);
  // 240 and 16 are f0 and 10, the commit frame. With it ignored the memory still holds ff at
  // address 0, where the library's first byte is 44.
  EXPECT_EQ(forgetful.exitCode, kExitFailure);
  EXPECT_FALSE(contains(forgetful.out, "Uploaded")) << forgetful.out;
  EXPECT_TRUE(contains(forgetful.err, "verification failed: at address 0 the mouse holds ff where 44 was written"))
      << forgetful.err;

  // The same upload on an undamaged mouse succeeds, which shows that the failures above come from
  // the damage and not from the library file.
  auto fine = runWith([](sim::SimMouse&) {}, upload);
  EXPECT_EQ(fine.exitCode, kExitOk) << fine.err;
  EXPECT_TRUE(contains(fine.out, "read back and verified")) << fine.out;
}

// The bindings rewritten after a macro upload get no answer (the connect sequence only reads).
const auto silenceBindingWritesAfterConnect = [](sim::SimMouse& m) {
  // f009 writes the bindings, the step messages call setMouseKeys. The connect reads use other
  // second bytes, so connecting still works.
  m.dropAnswersWhere([](const Bytes& f) { return f[0] == 0xf0 && f[1] == 0x09; });
};

const auto silenceSettingsWrites = [](sim::SimMouse& m) {
  // f00f writes the settings, named setMouseConfigData in messages. Reading them is f00e, so a
  // command gets as far as its write before it fails.
  m.dropAnswersWhere([](const Bytes& f) { return f[0] == 0xf0 && f[1] == 0x0f; });
};

// Each row pairs one fault with one command and the start of the message it must give. The message
// has to name the command and the step that failed, so the same fault reads differently for `dpi
// set` and `dpi select`.
TEST(CliFailures, SettingsCommandsNeverClaimAWriteTheMouseDidNotTake) {
  struct Case {
    const char* name;
    std::function<void(sim::SimMouse&)> breakIt;
    std::function<int(AppCore&)> command;
    const char* said;
  };
  auto dpiSet = [](AppCore& core) { return runDpiSetCommand(core, "800,1600", std::nullopt); };
  auto dpiSelect = [](AppCore& core) { return runDpiSelectCommand(core, 3); };
  auto perfSet = [](AppCore& core) { return runPerfSetCommand(core, {"scroll=reverse"}); };
  // The one command here that only reads: with the settings unread it must print nothing instead
  // of default values.
  auto dpiRead = [](AppCore& core) { return runDpiCommand(core, {true, {}, {}}); };
  auto bindSet = [](AppCore& core) { return runBindSetCommand(core, {false, "en_US", {}}, "back", "F5"); };
  auto bindReset = [](AppCore& core) { return runBindResetCommand(core, {false, "en_US", {}}, std::string("back")); };
  auto silenceBindingWrites = [](sim::SimMouse& m) {
    m.dropAnswersWhere([](const Bytes& f) { return f[0] == 0xf0 && f[1] == 0x09; });
  };
  const Case cases[] = {
      {"dpi set, write unanswered", silenceSettingsWrites, dpiSet,
       "kt508wx dpi set: setMouseConfigData: the mouse did not answer within 500 ms"},
      {"dpi select, write unanswered", silenceSettingsWrites, dpiSelect,
       "kt508wx dpi select: setMouseConfigData: the mouse did not answer"},
      {"perf set, write unanswered", silenceSettingsWrites, perfSet,
       "kt508wx perf set: setMouseConfigData: the mouse did not answer"},
      {"dpi set, denied", deny, dpiSet, "kt508wx dpi set: permission denied on sim:"},
      {"perf set, write failed", failWrites, perfSet, "kt508wx perf set: the command could not be written"},
      // Settings that could not be read are neither printed nor written over.
      {"dpi set, settings unread",
       [](sim::SimMouse& m) { m.dropAnswersWhere([](const Bytes& f) { return f[1] == 14; }); }, dpiSet,
       "kt508wx dpi set: the mouse did not answer getMouseConfigInfo; nothing was changed"},
      {"bind, write unanswered", silenceBindingWrites, bindSet,
       "kt508wx bind: setMouseKeys: the mouse did not answer within 500 ms"},
      {"bind reset, write unanswered", silenceBindingWrites, bindReset,
       "kt508wx bind reset: setMouseKeys: the mouse did not answer"},
      {"bind, denied", deny, bindSet, "kt508wx bind: permission denied on sim:"},
      {"reset, write unanswered", silenceSettingsWrites,
       [](AppCore& core) { return runFactoryResetCommand(core, true); },
       "kt508wx reset: setMouseConfigData: the mouse did not answer"},
      {"dpi, settings unread", [](sim::SimMouse& m) { m.dropAnswersWhere([](const Bytes& f) { return f[1] == 14; }); },
       dpiRead, "kt508wx dpi: the mouse did not answer getMouseConfigInfo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = runWith(c.breakIt, c.command);
    EXPECT_EQ(result.exitCode, kExitFailure);
    // Output must be empty, so a success line printed before the answer was awaited fails the test
    // even if the exit code is right.
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_TRUE(contains(result.err, c.said)) << result.err;
  }
}

// The mouse stops listening at the first frame that is not a read (as `silent on` after the
// connection): that frame is acted on but not answered, nothing after it is either.
void silentFromTheFirstWrite(sim::SimMouse& m) {
  // The predicate keeps its state in the mouse. An f00e read is answered while `silent` is false;
  // an f00f write sets the flag and loses its answer; a later f00e read is then dropped as well.
  // The mouse is captured by reference, which holds because the predicate is stored in that same
  // mouse.
  m.dropAnswersWhere([&m](const Bytes& f) {
    // Lists the reads: four that start with f0, and 060c, which reads macro memory. A read left
    // out of this list would count as a write and silence the mouse too early.
    const bool read =
        (f[0] == 0xf0 && (f[1] == 3 || f[1] == 8 || f[1] == 14 || f[1] == 48)) || (f[0] == 6 && f[1] == 12);
    if (!read) m.silent = true;
    return m.silent;
  });
}

// Runs each writing command on a mouse that works until the first write. Some need something to
// act on, such as a bound key to reset or a macro to delete, and `setUp` makes it beforehand on
// the same core.
TEST(CliFailures, EveryCommandThatWritesFailsAndSaysSoWhenTheMouseFallsSilent) {
  testing::TempDir files;
  const auto library = libraryFile(files);
  const auto macroFile = (files / "macro.json").string();
  // A single macro object, which is what `macro add` takes; `macro upload` takes the array from
  // libraryFile.
  std::ofstream(macroFile) << R"({"name":"n","type":0,"actions":[
      {"id":"a","type":1,"webCode":"KeyB","action":"keydown"},{"id":"b","type":1,"webCode":"KeyB","action":"keyup"}]})";
  const CliCommandOptions en{false, "en_US", {}};
  struct Case {
    const char* name;
    std::function<int(AppCore&)> setUp;  // while the mouse answers; its output is not checked
    std::function<int(AppCore&)> command;
  };
  const Case cases[] = {
      {"dpi set", nullptr, [](AppCore& core) { return runDpiSetCommand(core, "900,1800", std::nullopt); }},
      {"dpi set --select", nullptr, [](AppCore& core) { return runDpiSetCommand(core, "900,1800", 2); }},
      {"dpi select", nullptr, [](AppCore& core) { return runDpiSelectCommand(core, 2); }},
      {"perf set sleep", nullptr, [](AppCore& core) { return runPerfSetCommand(core, {"sleep=7"}); }},
      {"perf set wake-up", nullptr, [](AppCore& core) { return runPerfSetCommand(core, {"wake=click"}); }},
      {"perf set rate", [](AppCore& core) { return core.simControl("mode receiver").empty() ? 0 : 1; },
       [](AppCore& core) { return runPerfSetCommand(core, {"rate=125"}); }},
      {"bind", nullptr, [en](AppCore& core) { return runBindSetCommand(core, en, "forward", "F6"); }},
      {"bind reset one", [en](AppCore& core) { return runBindSetCommand(core, en, "forward", "F6"); },
       [en](AppCore& core) { return runBindResetCommand(core, en, std::string("forward")); }},
      {"bind reset all", [en](AppCore& core) { return runBindSetCommand(core, en, "forward", "F6"); },
       [en](AppCore& core) { return runBindResetCommand(core, en, std::nullopt); }},
      {"reset", nullptr, [](AppCore& core) { return runFactoryResetCommand(core, true); }},
      {"profile switch",
       [en](AppCore& core) {
         return runProfileCommand(core, en, {"create", "Game", "", false});
       },
       [en](AppCore& core) {
         return runProfileCommand(core, en, {"switch", "Game", "", false});
       }},
      {"macro upload", nullptr, [&](AppCore& core) { return runMacroUploadCommand(core, library); }},
      {"macro add", nullptr, [&](AppCore& core) { return runMacroAddCommand(core, macroFile, "en_US"); }},
      {"macro delete", [&](AppCore& core) { return runMacroAddCommand(core, macroFile); },
       [](AppCore& core) { return runMacroDeleteCommand(core, "n", "en_US"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = runWith([](sim::SimMouse&) {},
                          [&](AppCore& core) {
                            // The order matters: the preparation writes to the mouse too, so it
                            // must finish before the mouse is set to fall silent.
                            if (c.setUp) { EXPECT_EQ(c.setUp(core), kExitOk); }
                            silentFromTheFirstWrite(*core.simMouse);
                            return c.command(core);
                          });
    EXPECT_EQ(result.exitCode, kExitFailure) << result.out;
    // The preparation prints into the same captured output, so emptiness can be required only
    // where there was none.
    if (!c.setUp) { EXPECT_TRUE(result.out.empty()) << result.out; }
    EXPECT_TRUE(contains(result.err, "kt508wx ")) << result.err;
    // The wording is checked loosely because the step left unanswered differs from command to
    // command.
    EXPECT_TRUE(contains(result.err, "did not answer")) << result.err;
  }
}

TEST(CliFailures, ReportRateIsWrittenThroughTheReceiverOnly) {
  // Nothing is damaged here. The switch to the receiver goes through the core, which this function
  // is not given, so it is made at the start of the command below.
  auto throughReceiver = [](sim::SimMouse&) {};
  auto rate = [](AppCore& core) {
    // An empty reply from simControl means the mode was accepted.
    EXPECT_EQ(core.simControl("mode receiver"), "");
    return runPerfSetCommand(core, {"rate=250"});
  };
  auto result = runWith(throughReceiver, rate);
  EXPECT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_TRUE(contains(result.out, "Report rate: 250 Hz")) << result.out;
}

TEST(CliFailures, ProfileSwitchTellsWhenTheMouseDidNotTakeTheProfile) {
  auto createAndSwitch = [](AppCore& core) {
    // The profile is created on the same core because each runWith call starts with an empty data
    // folder. Creating it must succeed even on this damaged mouse, so that the failure belongs to
    // the switch alone.
    EXPECT_EQ(runProfileCommand(core, {false, "en_US", {}}, {"create", "Game", "", false}), kExitOk);
    return runProfileCommand(core, {false, "en_US", {}}, {"switch", "Game", "", false});
  };
  auto result = runWith(silenceBindingWritesAfterConnect, createAndSwitch);
  EXPECT_EQ(result.exitCode, kExitFailure);
  EXPECT_TRUE(contains(result.err, "kt508wx profile switch: the mouse did not answer setMouseKeys")) << result.err;
}

// Adding a macro uploads the library and then rewrites the bindings. The three faults hit the
// unanswered pieces, the commit that is not kept and the bindings, and after each one the command
// must fail without saying "Added".
TEST(CliFailures, MacroAddNeverClaimsAnUploadThatDidNotStick) {
  testing::TempDir files;
  const auto file = (files / "macro.json").string();
  std::ofstream(file) << R"({"name":"m","type":0,"actions":[
      {"id":"a","type":1,"webCode":"KeyA","action":"keydown"},{"id":"b","type":1,"webCode":"KeyA","action":"keyup"}]})";
  auto add = [&](AppCore& core) { return runMacroAddCommand(core, file); };
  // A first byte of 6 matches the memory frames, both the pieces written and the reads that verify
  // them.
  const auto silentPieces = [](sim::SimMouse& m) { m.dropAnswersWhere([](const Bytes& f) { return f[0] == 6; }); };
  const auto forgetful = [](sim::SimMouse& m) {
    m.ignoreFramesWhere([](const Bytes& f) { return f[0] == 240 && f[1] == 16; });
  };
  // Each lambda has its own type, and a braced list needs a single one, hence the wrapping in
  // std::function.
  for (const auto& breakIt :
       {std::function<void(sim::SimMouse&)>(silentPieces), std::function<void(sim::SimMouse&)>(forgetful),
        std::function<void(sim::SimMouse&)>(silenceBindingWritesAfterConnect)}) {
    auto result = runWith(breakIt, add);
    EXPECT_EQ(result.exitCode, kExitFailure) << result.out;
    EXPECT_FALSE(contains(result.out, "Added")) << result.out;
    EXPECT_TRUE(contains(result.err, "kt508wx macro add: ")) << result.err;
  }
}

}  // namespace
}  // namespace kt::shell
