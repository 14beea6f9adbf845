// The macro library's memory image and the pieces it travels in.
#include <gtest/gtest.h>

#include "device/macro_image.h"

namespace kt::device {
namespace {

MacroAction key(const char* webCode, const char* action) {
  MacroAction a;
  a.type = 1;
  a.webCode = std::string(webCode);
  a.action = action;
  return a;
}
MacroAction mouse(MacroWebCode webCode, const char* action) {
  MacroAction a;
  a.type = 3;
  a.webCode = std::move(webCode);
  a.action = action;
  return a;
}
MacroAction delay(std::optional<std::int64_t> ms) {
  MacroAction a;
  a.type = 2;
  a.delay = ms;
  a.action = "";
  return a;
}
Macro macro(std::vector<MacroAction> actions) {
  Macro m;
  m.name = "m";
  m.type = 0;
  m.actions = std::move(actions);
  return m;
}

Bytes eventsOf(const Bytes& image) { return Bytes(image.begin() + 68, image.end()); }

TEST(MacroImage, EmptyLibraryIsTheTableAndTheEmptyEvent) {
  auto image = buildMacroImage({});
  Bytes expected(64, 0);
  expected.insert(expected.end(), {0, 0, 128, 0});
  EXPECT_EQ(image, expected);
}

struct EventCase {
  const char* name;
  std::vector<MacroAction> actions;
  Bytes events;  // the bytes from offset 68 on
};

class MacroEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(MacroEvents, EncodeAsTheMousePlaysThem) {
  auto image = buildMacroImage({macro(GetParam().actions)});
  EXPECT_EQ(toHex(eventsOf(image)), toHex(GetParam().events));
  const bool hasEvents = !GetParam().events.empty();
  EXPECT_EQ(image[0], hasEvents ? 68 : 64);
  EXPECT_EQ(image[1], 0);
}

INSTANTIATE_TEST_SUITE_P(
    MacroImage, MacroEvents,
    ::testing::Values(
        EventCase{"key_a_with_delay", {key("KeyA", "keydown"), delay(30), key("KeyA", "keyup")}, {30, 0, 66, 4, 2, 0, 130, 4}},
        EventCase{"left_shift_is_a_modifier", {key("ShiftLeft", "keydown"), key("ShiftLeft", "keyup")}, {2, 0, 65, 2, 2, 0, 129, 2}},
        EventCase{"right_meta_bit_128", {key("MetaRight", "keydown")}, {2, 0, 193, 128}},
        EventCase{"middle_button", {mouse(std::string("1"), "mousedown"), mouse(std::string("1"), "mouseup")}, {2, 0, 67, 4, 2, 0, 131, 4}},
        EventCase{"button_chosen_by_hand_as_number", {mouse(std::int64_t{3}, "mousedown")}, {2, 0, 195, 8}},
        EventCase{"unknown_button_is_left", {mouse(std::string("7"), "mousedown")}, {2, 0, 195, 1}},
        EventCase{"zero_delays_count_as_ten", {key("KeyB", "keydown"), delay(0), delay(std::nullopt), key("KeyB", "keyup")},
                  {20, 0, 66, 5, 2, 0, 130, 5}},
        EventCase{"delay_before_first_event_is_dropped", {delay(500), key("Digit1", "keydown")}, {2, 0, 194, 30}},
        EventCase{"long_pause_little_endian", {key("KeyC", "keydown"), delay(1000)}, {0xE8, 0x03, 194, 6}},
        EventCase{"unknown_web_code_is_key_0", {key("MediaPlayPause", "keydown")}, {2, 0, 194, 0}},
        EventCase{"only_a_delay_has_no_events", {delay(100)}, {}},
        EventCase{"other_types_are_ignored", {MacroAction{}, key("KeyA", "keyup")}, {2, 0, 130, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MacroImage, TableOffsetsFollowTheEventsOfEveryMacro) {
  auto image = buildMacroImage({macro({key("KeyA", "keydown"), key("KeyA", "keyup")}), macro({delay(5)}),
                                macro({key("KeyB", "keydown")})});
  EXPECT_EQ(image[0], 68);  // first macro
  EXPECT_EQ(image[2], 64);  // no events: the empty event
  EXPECT_EQ(image[4], 76);  // after the first macro's two events
  EXPECT_EQ(image[6], 0);   // beyond the library
  EXPECT_EQ(image.size(), 80u);
}

TEST(MacroImage, PieceChecksumIsTheBodySumModulo256) {
  Bytes body{12, 0, 0, 0};
  for (int i = 0; i < 12; ++i) body.push_back(25);  // twelve bytes summing to 300
  EXPECT_EQ(pieceChecksum(body), 56);
}

TEST(MacroImage, OversizedImageIsRefusedWithTheSizes) {
  EXPECT_NO_THROW(checkMacroImageFits(4096, 0));
  EXPECT_NO_THROW(checkMacroImageFits(2048, 2048));
  try {
    checkMacroImageFits(4100, 0);
    FAIL() << "an image of 4100 bytes fits no 4096-byte memory";
  } catch (const MacroImageTooLarge& e) {
    EXPECT_EQ(e.needed, 4100u);
    EXPECT_EQ(e.available, 4096u);
    EXPECT_NE(std::string(e.what()).find("4100"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("4096"), std::string::npos);
  }
  EXPECT_THROW(checkMacroImageFits(2049, 2048), MacroImageTooLarge);
}

TEST(MacroImage, ReadPiecesCoverTheMemory) {
  auto pieces = macroReadPieces();
  ASSERT_EQ(pieces.size(), 74u);
  EXPECT_EQ(pieces.front(), (MacroPiece{0, 56}));
  EXPECT_EQ(pieces.back(), (MacroPiece{4088, 8}));
}

}  // namespace
}  // namespace kt::device
