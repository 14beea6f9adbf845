// The base layer on its own: byte text forms and the diagnostic console, which every layer
// above (down to the key tables and language packs) writes through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/console.h"

namespace kt {
namespace {

TEST(Bytes, HexTextFormsParseAndPrint) {
  struct Case {
    const char* text;
    std::optional<Bytes> bytes;
  };
  const std::vector<Case> cases = {
      {"f003", Bytes{0xf0, 0x03}},
      {"F0 03", Bytes{0xf0, 0x03}},
      {"0xf0,0x3", std::nullopt},  // a lone digit before the next "0x" is ambiguous
      {"0xf0,0x03", Bytes{0xf0, 0x03}},
      {"f0:03\t0c", Bytes{0xf0, 0x03, 0x0c}},
      {"f", std::nullopt},
      {"", std::nullopt},
      {"zz", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseHex(c.text), c.bytes) << c.text;
  EXPECT_EQ(toHex(Bytes{0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
}

TEST(Console, SinkSeesEveryLevelButStderrOnlyWarningsUnlessVerbose) {
  std::vector<std::pair<LogLevel, std::string>> seen;
  setConsoleSink([&](LogLevel level, std::string_view text) { seen.emplace_back(level, std::string(text)); });

  testing::internal::CaptureStderr();
  logDebug("quiet one");
  logWarn("loud one");
  const std::string quiet = testing::internal::GetCapturedStderr();

  setConsoleVerbose(true);
  testing::internal::CaptureStderr();
  logInfo("now shown");
  const std::string verbose = testing::internal::GetCapturedStderr();
  setConsoleVerbose(false);
  setConsoleSink({});
  logError("after the sink is gone");

  EXPECT_EQ(quiet, "[warn] loud one\n");
  EXPECT_EQ(verbose, "[info] now shown\n");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(LogLevel::Debug, std::string("quiet one")));
  EXPECT_EQ(seen[2], std::make_pair(LogLevel::Info, std::string("now shown")));
}

}  // namespace
}  // namespace kt
