// One script of commands against the simulated mouse, and the same steps taken in the views
// (their models on a device page against a simulated mouse of their own): set DPI, bind a key,
// add and bind a macro, switch profile, export, import. What reaches the mouse must be the same
// frames in the same order; only the connect sequence's reads differ (each command connects
// anew, the page once).
#include <algorithm>

#include "cli_program.h"
#include "keys/key_tables.h"
#include "views/device_page_fixture.h"
#include "views/settings/dpi_view_model.h"
#include "views/settings/profile_view_model.h"

namespace {

using namespace kt::cli_test;
using CliEndToEnd = CliProgram;
namespace views = kt::views;

// The frames that change the mouse: everything but the connect sequence's reads (version,
// bindings, battery, settings).
std::vector<std::string> changes(const std::vector<std::string>& wire) {
  std::vector<std::string> out;
  for (const auto& f : wire) {
    const auto head = f.substr(0, 4);
    if (head == "f003" || head == "f008" || head == "f00e" || head == "f030") continue;
    out.push_back(f);
  }
  return out;
}

std::vector<std::string> hexFrames(const std::vector<kt::Bytes>& frames) {
  std::vector<std::string> out;
  for (const auto& f : frames) out.push_back(kt::toHex(f));
  return out;
}

// The keyboard palette's group and row of a key.
std::pair<std::size_t, std::size_t> keyboardRow(const std::string& name) {
  const auto& groups = kt::keys::newKeyInfos().keyboard;
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (std::size_t r = 0; r < groups[g].keycodes.size(); ++r)
      if (groups[g].keycodes[r].name == name) return {g, r};
  ADD_FAILURE() << "no keyboard row " << name;
  return {0, 0};
}

TEST_F(CliEndToEnd, ScriptSendsWhatTheViewsSendForTheSameSteps) {
  // The views, step by step; after each, the loop runs until the mouse has everything.
  views::testing::DevicePageFixture page;
  page.connect();
  auto& ctx = page.ctx();
  auto viewFrames = [&] { return changes(hexFrames(page.mouse->wireLog())); };
  auto settled = [&](std::size_t frames) { return page.runUntil([&] { return viewFrames().size() >= frames; }); };
  std::vector<std::string> script;  // the commands, in the same order
  std::vector<std::size_t> after;   // the views' frame count after each step

  auto& dpi = page.page->view<views::DpiViewModel>();
  dpi.selectStage(5);
  dpi.commit(10000);
  script.push_back("dpi select 6");
  script.push_back("dpi set 800,1200,1600,3200,6400,10000 --select 6");

  page.keys().setSelKeyIndex(3);
  const auto [group, row] = keyboardRow("F5");
  ASSERT_TRUE(page.keys().assignRow("keyboardKey", group, row));
  script.push_back("bind back F5");

  // The macro is recorded in the editor; the command adds the same macro from a file.
  auto& library = page.library();
  library.openCreate();
  library.nameMacro("greet");
  library.chooseMode(0);
  page.editor().startRecording(0);
  ASSERT_EQ(page.editor().record(std::vector<views::RecordedInput>{{false, true, false, "KeyA", "a", 0, 100},
                                                                   {false, false, false, "KeyA", "a", 0, 180}}),
            2u);
  page.editor().stopRecording();
  writeFile("greet.json", nlohmann::ordered_json(page.editor().macro()).dump());
  ASSERT_TRUE(library.save());
  ASSERT_TRUE(page.runUntil([&] { return !library.uploading(); }));
  script.push_back("macro add " + (dir / "greet.json").string());
  ctx.setSelKeyIndex(4);
  ASSERT_TRUE(page.run(library.assign(0)));
  script.push_back("bind forward macro:greet");

  auto& profiles = page.page->view<views::ProfileViewModel>();
  ASSERT_FALSE(profiles.createProfile("Game"));
  profiles.switchProfile(1);
  ASSERT_TRUE(page.runUntil([&] { return !profiles.switching(); }));
  script.push_back("profile create Game");
  script.push_back("profile switch Game");

  const auto exported = profiles.exportProfile(1);
  script.push_back("profile export Game " + (dir / "game.json").string());
  profiles.importText(exported.text);
  script.push_back("profile import " + (dir / "game.json").string());
  ASSERT_EQ(profiles.profileCount(), 3u);

  // The script, each command as a user would type it.
  for (const auto& command : script) {
    auto result = run(command + " --lang en_US");
    ASSERT_EQ(result.exitCode, 0) << command << "\n" << result.out;
  }
  const auto scripted = changes(wire());
  ASSERT_TRUE(settled(scripted.size()));
  EXPECT_EQ(viewFrames(), scripted);
  EXPECT_GE(scripted.size(), 8u);  // two DPI writes, a binding, the macro's upload, its binding, the profile

  // Export and import wrote nothing to the mouse; their files and lists are the panel's.
  std::ifstream file(dir / "game.json");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, exported.text);
  // The panel's rows, the applications each follows (none here) and whether the list is
  // shared (it is not here).
  auto listed = readBack("profile --lang en_US list");
  for (auto& row : listed) {
    EXPECT_EQ(row["apps"], Json::array());
    row.erase("apps");
  }
  auto rows = Json::parse(profiles.toJson({"profiles"})["profiles"].dump());
  for (auto& r : rows) r["sharedWith"] = nullptr;
  EXPECT_EQ(listed, rows);
}

}  // namespace
