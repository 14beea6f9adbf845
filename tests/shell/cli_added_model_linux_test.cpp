// A model with four buttons and a third language added by data alone (the tests' extra data
// folder, KT508WX_EXTRA_DATA): the command line names, binds and stores four buttons, the
// mouse still gets its five-slot frame, and the added language is one more choice.
#include "cli_program.h"

namespace {

using namespace kt::cli_test;

class CliAddedModel : public CliProgram {
 protected:
  void SetUp() override {
    CliProgram::SetUp();
    environment = std::string("KT508WX_EXTRA_DATA=") + KT_EXTRA_DATA_DIR + " ";
  }
};

// Binding slot s of a bindings write, as its four bytes in hex.
std::string slot(const std::string& frame, int s) { return frame.substr(2 * (8 + 4 * static_cast<std::size_t>(s)), 8); }

TEST_F(CliAddedModel, PrintsFourButtons) {
  const auto bindings = readBack("bind --lang en_US");
  ASSERT_EQ(bindings.size(), 4u) << bindings;
  const char* words[] = {"left", "right", "middle", "back"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(bindings[i]["button"], words[i]);
  EXPECT_EQ(bindings[3]["function"], "Backward");
}

TEST_F(CliAddedModel, ABindingGoesOutInTheFiveSlotFrameWithTheMissingSlotAtItsFactoryBinding) {
  auto result = run("bind back F5 --lang en_US");
  ASSERT_EQ(result.exitCode, 0) << result.out;
  const auto writes = writesAfterConnect();
  ASSERT_EQ(writes.size(), 1u);
  const auto& frame = writes[0];
  EXPECT_EQ(frame.substr(0, 10), "f009a5222c");
  const std::pair<int, const char*> slots[] = {
      {0, "20010000"}, {1, "20020000"}, {2, "20040000"},
      {3, "10003e00"}, {4, "20100000"},  // no fifth button: the slot keeps the firmware's factory forward button
      {5, "21550000"}, {6, "21380100"}, {7, "2138ff00"},
  };
  for (const auto& [s, bytes] : slots) EXPECT_EQ(slot(frame, s), bytes) << "slot " << s;
  // The store keeps the four bindings: the exported profile holds them, and the next run reads
  // them back from the mouse.
  const auto exported = Json::parse(run("profile export onboardConfig").out);
  const auto& keys = exported["profileData"]["mouseKeys"];
  ASSERT_EQ(keys.size(), 4u) << exported;
  EXPECT_EQ(keys[3]["code2"], 62);
  EXPECT_EQ(readBack("bind --lang en_US")[3]["function"], "F5");
}

TEST_F(CliAddedModel, AButtonTheModelLacksIsRefusedOnceConnected) {
  for (const char* args : {"bind forward F5", "bind 4 F5", "bind reset forward"}) {
    SCOPED_TRACE(args);
    auto result = runFresh(args, 2, "is not a button of the KT4 Test");
    EXPECT_TRUE(writesAfterConnect().empty()) << result.out;
  }
  runFresh("bind left F5 --lang en_US", 2, "Left button modification not allowed");
  EXPECT_TRUE(wire().empty());
}

TEST_F(CliAddedModel, TheAddedLanguageIsAChoiceOfEveryCommand) {
  EXPECT_TRUE(contains(run("--help").out, "zh_CN|en_US|en_XA"));
  const auto bindings = readBack("bind --lang en_XA");
  ASSERT_EQ(bindings.size(), 4u);
  EXPECT_EQ(bindings[0]["function"], "[Left button]");
  // Its names of buttons are taken as the shipped languages' are.
  auto result = run("bind '[Right button]' F5 --lang en_XA");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(readBack("bind --lang en_US")[1]["function"], "F5");
}

TEST_F(CliAddedModel, AMalformedDataFileStopsTheStartNamingItsMember) {
  const std::pair<const char*, const char*> cases[] = {
      {"models.json", "the catalogue's \"models[0].buttons\" must list 1 to 5 buttons"},
      {"languages.json", "the language list's \"languages[0].trayQuit\" is missing"},
  };
  for (const auto& [file, said] : cases) {
    SCOPED_TRACE(file);
    const auto extra = dir / "extra";
    fs::create_directories(extra);
    std::ofstream(extra / file) << (std::string(file) == "models.json"
                                        ? R"({"fallback": "A", "models": [{"id": "A", "displayName": "A",
                                             "modelFile": "mouse_info_n6", "picture": "mouse_n6", "buttons": []}]})"
                                        : R"({"fallback": "zh_CN", "languages": [{"code": "zh_CN", "name": "中文",
                                             "pageLanguage": "zh"}]})");
    environment = "KT508WX_EXTRA_DATA=" + extra.string() + " ";
    const auto result = run("devices");
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_TRUE(contains(result.out, said)) << result.out;
    EXPECT_TRUE(wire().empty());
    fs::remove_all(extra);
  }
}

}  // namespace
