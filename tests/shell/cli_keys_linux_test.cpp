// `keys` and `--layout`: the keys named as the user's layout has them, the mouse given the same
// codes whatever the layout.
#include "cli_program.h"

namespace {

using namespace kt::cli_test;
using CliKeys = CliProgram;

std::string labelOf(const Json& keys, const std::string& code) {
  for (const auto& key : keys)
    if (key["code"] == code) return key["label"].get<std::string>();
  return "(none)";
}

TEST_F(CliKeys, PrintsThePaletteKeysWithTheLabelsOfTheLayout) {
  const auto us = readBack("keys");
  const auto de = readBack("keys --layout de");
  const auto fr = readBack("keys --layout fr");
  ASSERT_EQ(us.size(), de.size());
  ASSERT_GT(us.size(), 90u) << "every key of the keyboard palette";
  EXPECT_EQ(labelOf(us, "KeyY"), "Y");
  EXPECT_EQ(labelOf(de, "KeyY"), "Z");
  EXPECT_EQ(labelOf(de, "KeyZ"), "Y");
  EXPECT_EQ(labelOf(fr, "KeyQ"), "A");
  EXPECT_EQ(labelOf(de, "F5"), "F5") << "keys that type nothing keep their names";
  EXPECT_EQ(run("keys --layout zz").exitCode, 1);
  EXPECT_EQ(run("keys --layout ../us").exitCode, 2);
}

TEST_F(CliKeys, ABindingChosenUnderAnyLayoutSendsTheSameFrames) {
  // The key that types "Z" under de is the one that types "Y" under us: one key, one frame.
  ASSERT_EQ(run("bind back Z --layout de --lang en_US").exitCode, 0);
  const auto underDe = writesAfterConnect();
  const auto readDe = readBack("bind --layout de --lang en_US");
  freshMouse();
  ASSERT_EQ(run("bind back Y --layout us --lang en_US").exitCode, 0);
  const auto underUs = writesAfterConnect();
  ASSERT_EQ(underDe.size(), 1u);
  EXPECT_EQ(underDe, underUs);
  EXPECT_EQ(readDe[3]["function"], "Z");
  EXPECT_EQ(readDe[3]["code2"], 28) << "the usage of the key the US layout calls Y";
  EXPECT_EQ(readBack("bind --lang en_US")[3]["function"], "Y");
}

}  // namespace
