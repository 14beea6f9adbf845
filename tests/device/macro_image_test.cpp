// The macro library's memory image and the pieces it travels in.
#include <gtest/gtest.h>

#include "protocol/macro_image.h"
#include "macro_builders.h"

namespace kt::device {
namespace {

using testing::delayAction;
using testing::keyAction;
using testing::macroOf;
using testing::mouseAction;

// Pins down the byte layout that buildMacroImage gives a macro library: a 64-byte table of
// two-byte offsets, a four-byte empty event at 64, then the macros' events from 68 on. The event
// cases build a one-macro image, cut off those first 68 bytes with eventsOf and compare the rest
// as hex. The other tests cover the table, the checksum of a piece, the size limit and the split
// into read pieces. eventsOf needs an image of at least 68 bytes, because it steps that far past
// the beginning without a check.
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
  auto image = buildMacroImage({macroOf(GetParam().actions)});
  EXPECT_EQ(toHex(eventsOf(image)), toHex(GetParam().events));
  // A macro without events adds nothing after offset 68, so its table entry points at the shared
  // empty event at 64. Otherwise the first macro starts at 68.
  const bool hasEvents = !GetParam().events.empty();
  EXPECT_EQ(image[0], hasEvents ? 68 : 64);
  EXPECT_EQ(image[1], 0);
}

// An event is four bytes: the pause after it (low byte first), a flag byte and a code. In the flag
// byte 64 marks a press and 128 the last event, added to 1 for a modifier, 2 for a key or 3 for a
// mouse button. A final key press is thus 128 + 64 + 2 = 194, and a final key release 130. A pause
// of 1000 is 0xE8, 0x03, since 3 * 256 + 232 = 1000.
INSTANTIATE_TEST_SUITE_P(
    MacroImage, MacroEvents,
    ::testing::Values(
        EventCase{"key_a_with_delay",
                  {keyAction("KeyA", "keydown"), delayAction(30), keyAction("KeyA", "keyup")},
                  {30, 0, 66, 4, 2, 0, 130, 4}},
        EventCase{"left_shift_is_a_modifier",
                  {keyAction("ShiftLeft", "keydown"), keyAction("ShiftLeft", "keyup")},
                  {2, 0, 65, 2, 2, 0, 129, 2}},
        EventCase{"right_meta_bit_128", {keyAction("MetaRight", "keydown")}, {2, 0, 193, 128}},
        EventCase{"middle_button",
                  {mouseAction(std::string("1"), "mousedown"), mouseAction(std::string("1"), "mouseup")},
                  {2, 0, 67, 4, 2, 0, 131, 4}},
        EventCase{"button_chosen_by_hand_as_number", {mouseAction(std::int64_t{3}, "mousedown")}, {2, 0, 195, 8}},
        EventCase{"unknown_button_is_left", {mouseAction(std::string("7"), "mousedown")}, {2, 0, 195, 1}},
        EventCase{"zero_delays_count_as_ten",
                  {keyAction("KeyB", "keydown"), delayAction(0), delayAction(std::nullopt), keyAction("KeyB", "keyup")},
                  {20, 0, 66, 5, 2, 0, 130, 5}},
        EventCase{
            "delay_before_first_event_is_dropped", {delayAction(500), keyAction("Digit1", "keydown")}, {2, 0, 194, 30}},
        EventCase{"long_pause_little_endian", {keyAction("KeyC", "keydown"), delayAction(1000)}, {0xE8, 0x03, 194, 6}},
        EventCase{"unknown_web_code_is_key_0", {keyAction("MediaPlayPause", "keydown")}, {2, 0, 194, 0}},
        EventCase{"only_a_delay_has_no_events", {delayAction(100)}, {}},
        EventCase{"other_types_are_ignored", {MacroAction{}, keyAction("KeyA", "keyup")}, {2, 0, 130, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MacroImage, TableOffsetsFollowTheEventsOfEveryMacro) {
  // The first macro takes 68 to 75, the delay-only one takes no room, and the third takes 76 to
  // 79, which makes 80 bytes.
  auto image = buildMacroImage({macroOf({keyAction("KeyA", "keydown"), keyAction("KeyA", "keyup")}),
                                macroOf({delayAction(5)}), macroOf({keyAction("KeyB", "keydown")})});
  EXPECT_EQ(image[0], 68);  // first macro
  EXPECT_EQ(image[2], 64);  // no events: the empty event
  EXPECT_EQ(image[4], 76);  // after the first macro's two events
  EXPECT_EQ(image[6], 0);   // beyond the library
  EXPECT_EQ(image.size(), 80u);
}

TEST(MacroImage, PieceChecksumIsTheBodySumModulo256) {
  Bytes body{12, 0, 0, 0};
  for (int i = 0; i < 12; ++i) body.push_back(25);  // twelve bytes summing to 300
  // 12 + 12 * 25 = 312, and 312 - 256 = 56.
  EXPECT_EQ(pieceChecksum(body), 56);
}

TEST(MacroImage, OversizedImageIsRefusedWithTheSizes) {
  EXPECT_NO_THROW(checkMacroImageFits(4096, 0));
  // The second argument is the start address, so the limit applies to start plus size: 2048 + 2048
  // just fits, 2049 + 2048 does not.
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
  // 73 full pieces of 56 bytes reach address 4088, which leaves 8 bytes up to 4096.
  EXPECT_EQ(pieces.back(), (MacroPiece{4088, 8}));
}

}  // namespace
}  // namespace kt::device
