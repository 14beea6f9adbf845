// Stored records: missing fields stay missing, member order and unknown members survive a
// round trip, and bad shapes are refused with a message.
#include <gtest/gtest.h>

#include "base/records.h"
#include "records/macro_records.h"
#include "records/mouse_records.h"

namespace kt::device {
namespace {

using Json = nlohmann::ordered_json;

// Member order matters here: the expected texts are compared as whole dumps, so a moved, lost or
// added member fails the test.
TEST(MouseConfigRecord, RoundTripKeepsOrderUnknownMembersAndMissingFields) {
  const auto text = R"({"sleep_light":10,"custom":{"a":[1,2]},"report_rate":3,"dpi1_value":800.7,"note":"x"})";
  auto config = Json::parse(text).get<MouseConfig>();
  EXPECT_EQ(config.report_rate, 3);
  EXPECT_EQ(config.dpi1_value, 800) << "a fraction is dropped";
  EXPECT_FALSE(config.wakeup_flag);
  EXPECT_FALSE(config.light_mode);

  // Changing a member that was read leaves it in its place, while a newly set one goes to the end:
  // sleep_light stays first and dpi_index follows note.
  config.sleep_light = 20;
  config.dpi_index = 2;
  Json back = config;
  EXPECT_EQ(back.dump(),
            R"({"sleep_light":20,"custom":{"a":[1,2]},"report_rate":3,"dpi1_value":800,"note":"x","dpi_index":2})");

  // Resetting the field has to take the member out of the JSON, not leave it behind with the old 3
  // or as null.
  config.report_rate.reset();
  back = config;
  EXPECT_FALSE(back.contains("report_rate"));
}

TEST(MouseConfigRecord, NonNumbersCountAsMissingButAreKept) {
  // A quoted "3" is not converted, so the field is missing while the text itself is written back.
  // A boolean does count as a number: true gives 1.
  auto config = Json::parse(R"({"report_rate":"3","dpi_count":true})").get<MouseConfig>();
  EXPECT_FALSE(config.report_rate);
  EXPECT_EQ(config.dpi_count, 1);
  Json back = config;
  EXPECT_EQ(back.at("report_rate"), "3");
}

TEST(MouseKeyRecord, RoundTripAndListShape) {
  auto keys = mouseKeysFromJson(Json::parse(
      R"([{"index":0,"keyValue":0,"keyName":"leftButton","lang":"102","type":32,"code1":1,"code2":0,"code3":0,"extra":1},
          {"type":16,"code1":2}])"));
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], MouseKey::make(0, 32, 1, 0, 0, "leftButton", "102"));
  EXPECT_FALSE(keys[1].index);
  EXPECT_FALSE(keys[1].code2);
  Json back = keys[0];
  EXPECT_EQ(
      back.dump(),
      R"({"index":0,"keyValue":0,"keyName":"leftButton","lang":"102","type":32,"code1":1,"code2":0,"code3":0,"extra":1})");
  // The second entry has just type and code1, so the dump must not gain defaults for the other
  // fields.
  Json partial = keys[1];
  EXPECT_EQ(partial.dump(), R"({"type":16,"code1":2})");
  // The list itself must be an array, and each entry in it an object; [1] passes the first check
  // and fails the second.
  EXPECT_THROW(mouseKeysFromJson(Json::parse(R"({"type":1})")), RecordFormatError);
  EXPECT_THROW(mouseKeysFromJson(Json::parse(R"([1])")), RecordFormatError);
}

TEST(MacroRecord, RoundTripKeepsBothWebCodeFormsAndUnknownMembers) {
  const auto text = R"([{"name":"m","type":2,"actions":[)"
                    R"({"id":"u1","type":1,"webCode":"KeyA","action":"keydown","x":true},)"
                    R"({"id":"u2","type":2,"action":"time","delay":30},)"
                    R"({"id":"u3","type":3,"webCode":2,"action":"mouseup"}],"color":"red"}])";
  auto library = macroLibraryFromJson(Json::parse(text));
  ASSERT_EQ(library.size(), 1u);
  const auto& actions = library[0].actions;
  ASSERT_EQ(actions.size(), 3u);
  // webCode holds a text, an integer or nothing. The time event has no webCode, so it must equal
  // the default-constructed value, and the integer 2 must not turn into the text "2".
  EXPECT_EQ(actions[0].webCode, MacroWebCode(std::string("KeyA")));
  EXPECT_EQ(actions[1].delay, 30);
  EXPECT_EQ(actions[1].webCode, MacroWebCode());
  EXPECT_EQ(actions[2].webCode, MacroWebCode(std::int64_t{2}));
  // The input is written without spaces because dump() gives the compact form, which lets the two
  // be compared character for character.
  EXPECT_EQ(kt::recordJson(library).dump(), text);
}

TEST(MacroRecord, BadShapesAreRefusedWithThePosition) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Positions in the messages count from 1: in [{"name":"m"},3] the 3 is macro 2, and in [{},[]]
  // the inner array is event 2, the empty object before it not being what is refused.
  for (auto c : {Case{R"({"name":"m"})", "must be a JSON array"}, Case{R"([{"name":"m"},3])", "macro 2"},
                 Case{R"([{"name":"m","actions":{}}])", "actions"}, Case{R"([{"actions":[{},[]]}])", "event 2"}}) {
    try {
      macroLibraryFromJson(Json::parse(c.json));
      // This records a failure without throwing, so the loop goes on to the remaining cases.
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const RecordFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace kt::device
