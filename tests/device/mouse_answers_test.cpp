// What the command set makes of the mouse's answers (data bytes, report id not included).
#include <gtest/gtest.h>

#include "protocol/mouse_frames.h"

namespace kt::device {
namespace {

// A 63-byte answer with A0 and the given bytes set.
Bytes answerWith(int a0, std::initializer_list<std::pair<int, int>> bytes) {
  Bytes answer(63, 0);
  // The index n is the An of the comments and excludes the report id, so it is one less than the
  // position in a sent frame: A12 here is byte 13 there.
  answer[0] = static_cast<std::uint8_t>(a0);
  // at() throws on an index past 62, so a mistyped position fails the test instead of writing
  // outside the answer.
  for (auto [at, value] : bytes) answer.at(static_cast<std::size_t>(at)) = static_cast<std::uint8_t>(value);
  return answer;
}

// A settings answer of a mouse that is not blank (A14 set), plus the given bytes.
Bytes settingsWith(std::initializer_list<std::pair<int, int>> bytes) {
  // With A14 at 6 the bytes A13 to A15 can be neither all 0 nor all 255, which would be taken as a
  // blank mouse. The given bytes are set afterwards and win over this one.
  auto answer = answerWith(14, {{14, 6}});
  for (auto [at, value] : bytes) answer.at(static_cast<std::size_t>(at)) = static_cast<std::uint8_t>(value);
  return answer;
}

// The field is looked up by its name in the parsed record, so one test body serves fields of
// different meaning. The name also labels the case in the test output, so it has to be unique and
// made of letters, digits and underscores.
struct SettingsCase {
  const char* name;
  Bytes answer;
  const char* field;
  std::int64_t expected;
};

class SettingsAnswers : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsAnswers, DecodeField) {
  auto config = parseMouseConfig(GetParam().answer);
  // Stops here on an empty result, because the next line dereferences the record.
  ASSERT_TRUE(config);
  EXPECT_EQ(*config->field(GetParam().field), GetParam().expected);
}

// DPI values are two bytes, low one first: 32 + 3 * 256 = 800. 0xFF, 0xFF would be 65535 and is
// cut to 50000, while 10 is raised to 50. The stage and the rate count from 1 in the answer and
// from 0 in the record. Stage 0 is held at 0, whereas rate 0 becomes -1. A53 carries two flags:
// 0x10 gives 1 for its high half and 0 for its low half.
INSTANTIATE_TEST_SUITE_P(
    MouseConfigRead, SettingsAnswers,
    ::testing::Values(SettingsCase{"dpi_from_two_bytes", settingsWith({{12, 32}, {13, 3}}), "dpi1_value", 800},
                      SettingsCase{"dpi_below_50_is_limited", settingsWith({{12, 10}, {13, 0}}), "dpi1_value", 50},
                      SettingsCase{"dpi_above_50000_is_limited", settingsWith({{22, 0xFF}, {23, 0xFF}}), "dpi6_value",
                                   50000},
                      SettingsCase{"stage_0_reads_0", settingsWith({{11, 0}}), "dpi_index", 0},
                      SettingsCase{"stage_1_reads_0", settingsWith({{11, 1}}), "dpi_index", 0},
                      SettingsCase{"stage_3_reads_2", settingsWith({{11, 3}}), "dpi_index", 2},
                      SettingsCase{"rate_0_reads_minus_1", settingsWith({{9, 0}}), "report_rate", -1},
                      SettingsCase{"rate_4_reads_3", settingsWith({{9, 4}}), "report_rate", 3},
                      SettingsCase{"count_is_also_flag", settingsWith({{10, 4}}), "dpi_flag", 4},
                      SettingsCase{"wake_high_nibble", settingsWith({{53, 0x10}}), "wakeup_flag", 1},
                      SettingsCase{"move_low_nibble", settingsWith({{53, 0x10}}), "move_light_flag", 0},
                      SettingsCase{"light_mode", settingsWith({{8, 5}}), "light_mode", 5},
                      SettingsCase{"scroll", settingsWith({{47, 1}}), "scroll_flag", 1},
                      SettingsCase{"lod", settingsWith({{48, 2}}), "lod_value", 2},
                      SettingsCase{"sensor", settingsWith({{49, 53}}), "sensor_flag", 53},
                      SettingsCase{"respond", settingsWith({{50, 8}}), "key_respond", 8},
                      SettingsCase{"sleep", settingsWith({{51, 10}}), "sleep_light", 10},
                      SettingsCase{"highspeed", settingsWith({{52, 1}}), "highspeed_mode", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MouseConfigRead, BlankMouseGivesTheBuiltInRecordWhateverElseTheAnswerHolds) {
  for (int blank : {0, 255}) {
    // A13, A14 and A15 decide whether the mouse is blank. The other bytes hold values that would
    // decode to something else, so a parser that mixed them into the built-in record would fail
    // the comparison.
    auto answer = answerWith(14, {{13, blank}, {14, blank}, {15, blank}, {12, 99}, {49, 7}, {9, 1}});
    auto config = parseMouseConfig(answer);
    ASSERT_TRUE(config);
    EXPECT_EQ(*config, builtinMouseConfig());
    EXPECT_EQ(config->dpi1_value, 800);
    EXPECT_EQ(config->sensor_flag, 53);
  }
  // Only two of the three bytes 0 is not blank.
  auto config = parseMouseConfig(answerWith(14, {{15, 1}, {12, 10}}));
  ASSERT_TRUE(config);
  EXPECT_EQ(config->dpi1_value, 50);
}

TEST(MouseConfigRead, ForeignOrEmptyAnswerGivesNothing) {
  EXPECT_FALSE(parseMouseConfig({}));
  // A0 must be 14, the command that was sent. An answer to the settings write, 15, is turned down
  // even with the rest filled in.
  EXPECT_FALSE(parseMouseConfig(answerWith(15, {{14, 6}})));
  EXPECT_FALSE(parseMouseConfig(answerWith(250, {{14, 6}})));
}

TEST(MouseKeysRead, FiveRecordsFromTheAnswer) {
  auto keys =
      parseMouseKeys(answerWith(8, {{7, 16}, {8, 1}, {9, 6}, {10, 0}, {11, 32}, {12, 2}, {23, 112}, {24, 3}, {26, 4}}));
  ASSERT_TRUE(keys);
  ASSERT_EQ(keys->size(), 5u);
  // Record i starts at A(7 + 4 * i) with the type, followed by the three codes. The last one
  // starts at A23: type 112, code1 3 from A24, and code3 4 from A26.
  EXPECT_EQ((*keys)[0], MouseKey::make(0, 16, 1, 6, 0));
  EXPECT_EQ((*keys)[1], MouseKey::make(1, 32, 2, 0, 0));
  // A record of zeros is kept as a key and not skipped, so the position in the list still tells
  // the button.
  EXPECT_EQ((*keys)[2], MouseKey::make(2, 0, 0, 0, 0));
  EXPECT_EQ((*keys)[4], MouseKey::make(4, 112, 3, 0, 4));
  // A late answer of a write (A0 = 9), or none at all, gives nothing.
  EXPECT_FALSE(parseMouseKeys(answerWith(9, {})));
  EXPECT_FALSE(parseMouseKeys({}));
}

TEST(VersionRead, DigitsAtA22ToA24) {
  // The bytes are characters, not numbers, and the dots are added by the parser.
  EXPECT_EQ(parseVersion(answerWith(3, {{22, '2'}, {23, '0'}, {24, '1'}})), "2.0.1");
  // Whatever is not a digit, here a zero byte and below an x, counts as 0, and so do digits
  // missing from an empty answer. A version read therefore gives a string in every one of these
  // cases.
  EXPECT_EQ(parseVersion(answerWith(3, {{22, '2'}, {23, '0'}, {24, 0}})), "2.0.0");
  // The answer's first byte is not tested: a stray report supplies the digits.
  EXPECT_EQ(parseVersion(answerWith(48, {{22, '9'}, {23, 'x'}, {24, '7'}})), "9.0.7");
  EXPECT_EQ(parseVersion({}), "0.0.0");
}

TEST(DpiValues, ValidateLimitsTo50To50000) {
  // An absent value and one that is not a number both end at the lower limit, so the result can be
  // used without a further check. The limits 50 and 50000 themselves pass unchanged.
  EXPECT_EQ(validateDpiValue(std::nullopt), 50);
  EXPECT_EQ(validateDpiValue(std::optional<double>(std::nan(""))), 50);
  EXPECT_EQ(validateDpiValue(std::int64_t{49}), 50);
  EXPECT_EQ(validateDpiValue(std::int64_t{50}), 50);
  EXPECT_EQ(validateDpiValue(std::int64_t{12000}), 12000);
  EXPECT_EQ(validateDpiValue(std::int64_t{50000}), 50000);
  EXPECT_EQ(validateDpiValue(std::int64_t{50001}), 50000);
}

TEST(ConnectMode, FirstMatchingRuleDecides) {
  struct Case {
    int vendor, product;
    const char* name;
    const char* expected;
  };
  // Neither the name nor the product id settles the mode alone. The R4 V2 Mouse rows differ in the
  // vendor only, the two B5k Pro rows in the product only, and the last two rows in the name only,
  // yet the result changes each time.
  const Case cases[] = {
      {0xA8A4, 0x5508, "KT508WX", kConnectModeWired},
      {0xA8A5, 0x5508, "2.4G Wireless USB DONGLE", kConnectModeReceiver},
      {0x3837, 0x418C, "R4 V2 Mouse", kConnectModeWired},
      {0xA8A4, 0x418C, "R4 V2 Mouse", kConnectModeReceiver},
      {0x3837, 0x4013, "B5k Pro", kConnectModeWired},
      {0x3837, 0x4012, "B5k Pro", kConnectModeReceiver},  // "B5k Pro" matches before "B5k"
      {0x3837, 0x4012, "B5k", kConnectModeWired},
  };
  // The name is printed on a failure, since the loop itself would not tell which row was wrong.
  for (const auto& c : cases) EXPECT_EQ(connectModeOf(c.vendor, c.product, c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace kt::device
