// The device facts: how the parser reads a document, the documents it refuses, and the shipped
// file against what the classification, the connect mode, the settings frame and the
// simulated mouse need of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "records/device_facts.h"
#include "hid/hid_registry.h"
#include "protocol/mouse_frames.h"
#include "mouse_fixture.h"

namespace kt::device {
namespace {

using Json = nlohmann::ordered_json;

// Values unlike the shipped file's, so that a reading which fell back on those would show;
// the blank record's members are out of the record's own order.
Json sampleDocument() {
  // Parsed anew on each call, so a caller may change its copy without touching another's. The last
  // connect rule has no name and takes what the others leave.
  return Json::parse(R"({
    "vendors": [
      {"vendorId": "0x1234", "countsAs": ["keyboard", "mouse"], "about": "two types"},
      {"vendorId": "0xabCD", "countsAs": ["joystick"]}
    ],
    "connectModes": [
      {"productNameContains": "Pad Pro", "wiredVendorId": "0x1234", "wiredProductId": "0x00FF"},
      {"productNameContains": "Pad", "wiredVendorId": "0xABCD"},
      {"wiredVendorId": "0x1234", "wiredProductId": "0x0001", "about": "the rest"}
    ],
    "blankMouseSettings": {
      "move_light_flag": 1, "wakeup_flag": 0, "highspeed_mode": 1, "sleep_light": 5, "key_respond": 4,
      "sensor_flag": 2, "lod_value": 2, "scroll_flag": 1, "dpi6_value": 26000, "dpi5_value": 600,
      "dpi4_value": 500, "dpi3_value": 400, "dpi2_value": 300, "dpi1_value": 200, "dpi_count": 4,
      "dpi_flag": 4, "dpi_index": 3, "report_rate": 1, "light_mode": 7
    },
    "dpi": {
      "startingRange": {"min": 100, "max": 26000, "defaultCount": 4, "defaultSelected": 3, "sliderMarks": [100, 5000, 26000]},
      "fallbackStageValues": [100, 200, 300, 400, 500, 26000],
      "valueWithoutStage": 999
    },
    "simulatedMouse": {"wiredVendorId": "0x0001", "receiverVendorId": "0xFFFF", "productId": "0x0000"}
  })");
}

// The document goes through text, as a file would, so number and id parsing are covered too.
TEST(DeviceFactsParser, ReadsEveryFactOfADocument) {
  const auto facts = parseDeviceFacts(sampleDocument().dump());

  ASSERT_EQ(facts.vendors.size(), 2u);
  EXPECT_EQ(facts.vendors[0].vendorId, 0x1234);
  EXPECT_EQ(facts.vendors[0].countsAs, (std::vector{DeviceType::Keyboard, DeviceType::Mouse}));
  // The digits are written in mixed case in the sample, "0xabCD", and read as the same number.
  EXPECT_EQ(facts.vendors[1].vendorId, 0xABCD);
  EXPECT_EQ(facts.vendors[1].countsAs, std::vector{DeviceType::Joystick});
  EXPECT_TRUE(facts.vendorCountsAs(DeviceType::Mouse, 0x1234));
  EXPECT_FALSE(facts.vendorCountsAs(DeviceType::Mouse, 0xABCD));
  // An id that is not listed counts as no type and is not an error.
  EXPECT_FALSE(facts.vendorCountsAs(DeviceType::Keyboard, 0x1235));

  ASSERT_EQ(facts.connectModes.size(), 3u);
  const struct {
    const char* name;
    std::size_t rule;
  } names[] = {{"X Pad Pro 2", 0}, {"Pad", 1}, {"Pa d", 2}, {"", 2}};
  // Rules are tried in order and the first whose text occurs in the name wins: "X Pad Pro 2"
  // contains both "Pad Pro" and "Pad" and gets rule 0, while "Pa d" and the empty name contain
  // neither and reach the last rule. Comparing addresses shows that the result refers to the
  // element in the list and is not a copy.
  for (const auto& n : names) EXPECT_EQ(&facts.connectModeRuleFor(n.name), &facts.connectModes[n.rule]) << n.name;
  EXPECT_EQ(facts.connectModes[0].productNameContains, "Pad Pro");
  EXPECT_EQ(facts.connectModes[0].wiredVendorId, 0x1234);
  EXPECT_EQ(facts.connectModes[0].wiredProductId, 0xFF);
  EXPECT_EQ(facts.connectModes[1].wiredVendorId, 0xABCD);
  // A rule that leaves out the product id keeps it empty, which differs from an id of 0.
  EXPECT_EQ(facts.connectModes[1].wiredProductId, std::nullopt);
  EXPECT_EQ(facts.connectModes[2].wiredProductId, 1);

  // A record with no source JSON: it is written in the record's own member order, as one
  // made in code.
  const Json blank = {{"light_mode", 7},     {"report_rate", 1},  {"dpi_index", 3},      {"dpi_flag", 4},
                      {"dpi_count", 4},      {"dpi1_value", 200}, {"dpi2_value", 300},   {"dpi3_value", 400},
                      {"dpi4_value", 500},   {"dpi5_value", 600}, {"dpi6_value", 26000}, {"scroll_flag", 1},
                      {"lod_value", 2},      {"sensor_flag", 2},  {"key_respond", 4},    {"sleep_light", 5},
                      {"highspeed_mode", 1}, {"wakeup_flag", 0},  {"move_light_flag", 1}};
  // Member order counts when ordered_json objects are compared, so this also checks that the
  // sample's reversed order is not carried over.
  EXPECT_EQ(Json(facts.blankMouseSettings), blank);

  EXPECT_EQ(facts.dpi.min, 100);
  EXPECT_EQ(facts.dpi.max, 26000);
  EXPECT_EQ(facts.dpi.defaultCount, 4);
  // The selected stage counts from 0, so with four stages 3 is the highest value allowed.
  EXPECT_EQ(facts.dpi.defaultSelected, 3);
  EXPECT_EQ(facts.dpi.sliderMarks, (std::vector{100, 5000, 26000}));
  // There is one value for each of the six stages, even though the starting count is 4.
  EXPECT_EQ(facts.dpi.fallbackStageValues, (std::array{100, 200, 300, 400, 500, 26000}));
  EXPECT_EQ(facts.dpi.valueWithoutStage, 999);

  // The sample uses both ends of the 16-bit range, so 0x0000 and 0xFFFF must be accepted as ids.
  EXPECT_EQ(facts.simulatedMouse.wiredVendorId, 0x0001);
  EXPECT_EQ(facts.simulatedMouse.receiverVendorId, 0xFFFF);
  EXPECT_EQ(facts.simulatedMouse.productId, 0x0000);
}

// One way to spoil the good document, and the part of the message that shows the parser found that
// very fault.
struct RefusedCase {
  const char* name;
  // Edits a fresh sample document in place; it should introduce a single fault, or another check
  // may answer first.
  std::function<void(Json&)> change;
  const char* named;  // what the message must name
};

TEST(DeviceFactsParser, RefusesDocumentsThatWouldBeMisread) {
  // Many cases sit right at a limit: stage 4 selected out of 4, the fallback value 26001 over a
  // top of 26000, an id of five digits. The misspelt section is added beside the correct one, so
  // the unknown name is its only fault. Swapping the first two rules puts "Pad" ahead of "Pad
  // Pro"; every name containing the longer text also contains the shorter, so the second rule
  // could not be reached.
  const RefusedCase cases[] = {
      {"a misspelt section", [](Json& d) { d["vendor"] = d["vendors"]; }, "unknown member \"vendor\""},
      {"a missing section", [](Json& d) { d.erase("dpi"); }, "has no \"dpi\""},
      {"no vendors", [](Json& d) { d["vendors"] = Json::array(); }, "vendors: must be a list"},
      {"a vendor id as a number", [](Json& d) { d["vendors"][0]["vendorId"] = 0x1234; }, "vendors[0].vendorId"},
      {"a vendor id without 0x", [](Json& d) { d["vendors"][0]["vendorId"] = "1234"; }, "vendors[0].vendorId"},
      {"a vendor id of five digits", [](Json& d) { d["vendors"][1]["vendorId"] = "0x12345"; }, "vendors[1].vendorId"},
      {"a vendor id that is not hex", [](Json& d) { d["vendors"][1]["vendorId"] = "0x12G4"; }, "vendors[1].vendorId"},
      {"a vendor listed twice", [](Json& d) { d["vendors"][1]["vendorId"] = "0x1234"; },
       "vendors[1]: vendor id listed twice"},
      {"an unknown type", [](Json& d) { d["vendors"][0]["countsAs"][1] = "mice"; }, "vendors[0].countsAs[1]"},
      {"a type listed twice", [](Json& d) { d["vendors"][1]["countsAs"].push_back("joystick"); },
       "vendors[1].countsAs"},
      {"a vendor of no type", [](Json& d) { d["vendors"][1]["countsAs"] = Json::array(); }, "vendors[1].countsAs"},
      {"a misspelt vendor member", [](Json& d) { d["vendors"][0]["countAs"] = Json::array({"mouse"}); },
       "unknown member \"countAs\""},
      {"a last rule with a name", [](Json& d) { d["connectModes"][2]["productNameContains"] = "Other"; },
       "connectModes[2]"},
      {"a rule for every name before the last", [](Json& d) { d["connectModes"][0].erase("productNameContains"); },
       "connectModes[0]: only the last rule"},
      {"a rule hidden by an earlier one", [](Json& d) { std::swap(d["connectModes"][0], d["connectModes"][1]); },
       "connectModes[1]: never reached"},
      {"an empty name", [](Json& d) { d["connectModes"][1]["productNameContains"] = ""; },
       "connectModes[1].productNameContains"},
      {"a rule without its wired vendor", [](Json& d) { d["connectModes"][1].erase("wiredVendorId"); },
       "connectModes[1]: has no \"wiredVendorId\""},
      {"a misspelt product id", [](Json& d) { d["connectModes"][1]["wiredProductID"] = "0x0001"; },
       "unknown member \"wiredProductID\""},
      {"a blank record without a field", [](Json& d) { d["blankMouseSettings"].erase("sleep_light"); },
       "has no \"sleep_light\""},
      {"a blank record field with a fraction", [](Json& d) { d["blankMouseSettings"]["dpi1_value"] = 800.5; },
       "blankMouseSettings.dpi1_value"},
      {"a blank record field as text", [](Json& d) { d["blankMouseSettings"]["report_rate"] = "3"; },
       "blankMouseSettings.report_rate"},
      {"a negative blank record field", [](Json& d) { d["blankMouseSettings"]["lod_value"] = -1; },
       "blankMouseSettings.lod_value"},
      {"a blank record field no record has", [](Json& d) { d["blankMouseSettings"]["dpi7_value"] = 1; },
       "unknown member \"dpi7_value\""},
      {"a range whose top is below its bottom", [](Json& d) { d["dpi"]["startingRange"]["min"] = 30000; },
       "dpi.startingRange.max"},
      {"a selected stage past the count", [](Json& d) { d["dpi"]["startingRange"]["defaultSelected"] = 4; },
       "dpi.startingRange.defaultSelected"},
      {"slider marks that fall",
       [](Json& d) {
         // The braces become a JSON array. 4000 follows 5000, so the mark at index 2 is the one
         // named.
         d["dpi"]["startingRange"]["sliderMarks"] = {100, 5000, 4000};
       },
       "sliderMarks[2]"},
      {"a slider mark outside the range",
       [](Json& d) {
         // 50 lies under the range's minimum of 100, so the first mark is named although the list
         // rises.
         d["dpi"]["startingRange"]["sliderMarks"] = {50, 5000};
       },
       "sliderMarks[0]"},
      {"five fallback values", [](Json& d) { d["dpi"]["fallbackStageValues"].erase(5); },
       "dpi.fallbackStageValues: must list one value per stage"},
      {"a fallback value outside the range", [](Json& d) { d["dpi"]["fallbackStageValues"][5] = 26001; },
       "dpi.fallbackStageValues[5]"},
      {"no value for a report without a stage", [](Json& d) { d["dpi"].erase("valueWithoutStage"); },
       "has no \"valueWithoutStage\""},
      {"a simulated id without digits", [](Json& d) { d["simulatedMouse"]["productId"] = "0x"; },
       "simulatedMouse.productId"},
  };
  for (const auto& c : cases) {
    // A new document for each case keeps one case's change out of the next.
    auto document = sampleDocument();
    c.change(document);
    try {
      parseDeviceFacts(document.dump());
      // Reached only if the parser returned. An exception of another type is not caught below and
      // ends the test.
      ADD_FAILURE() << c.name << ": read without complaint";
    } catch (const DeviceFactsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // Text that breaks off and valid JSON that is not an object must raise the same exception type
  // as a wrong member, so a caller has one type to catch.
  EXPECT_THROW(parseDeviceFacts("{\"vendors\": ["), DeviceFactsError);
  EXPECT_THROW(parseDeviceFacts("[]"), DeviceFactsError);
}

// The collections argument for a device that shows nothing but the configuration interface, so its
// type has to come from the vendor list.
const std::optional<std::vector<HidCollectionInfo>> kConfigInterfaceOnly =
    std::vector<HidCollectionInfo>{{kConfigUsagePage, kConfigUsage}};

// A listed vendor's configuration interface is of the first of its types in classification
// order; only a mouse passes the interface filter; an unlisted vendor is of no type.
TEST(ShippedDeviceFacts, ListedVendorsClassifyAsTheirTypes) {
  const auto& facts = deviceFacts();
  for (const auto& vendor : facts.vendors) {
    DeviceType expected = DeviceType::Unknown;
    // Runs from the lowest rank to the highest and lets each match overwrite the one before, so
    // the highest rank remains. A vendor listed as keyboard and mouse is set to Keyboard first and
    // ends as Mouse.
    for (auto type : {DeviceType::Joystick, DeviceType::Gamepad, DeviceType::Keyboard, DeviceType::Mouse})
      if (std::find(vendor.countsAs.begin(), vendor.countsAs.end(), type) != vendor.countsAs.end()) expected = type;
    EXPECT_EQ(getDeviceType(vendor.vendorId, "device", kConfigInterfaceOnly), expected) << vendor.vendorId;
    // The filter must agree with the classification in both directions: true for a mouse, false
    // for every other type.
    EXPECT_EQ(selectMouseInterfaces(vendor.vendorId, "device", kConfigInterfaceOnly), expected == DeviceType::Mouse)
        << vendor.vendorId;
  }
  // Counts up from 0 to the first id the file does not list, so the check holds when vendors are
  // added.
  int unlisted = 0;
  while (std::any_of(facts.vendors.begin(), facts.vendors.end(), [&](const auto& v) { return v.vendorId == unlisted; }))
    ++unlisted;
  EXPECT_EQ(getDeviceType(unlisted, "device", kConfigInterfaceOnly), DeviceType::Unknown);
}

// Each rule decides the names that reach it: wired on exactly its ids, the receiver on any
// other; and a wired connection's vendor counts as a mouse, or it would never be listed.
TEST(ShippedDeviceFacts, EachConnectRuleDecidesItsNames) {
  // The names are built from the rules themselves, so a rule added to the file is tested without a
  // change here.
  const auto& facts = deviceFacts();
  for (std::size_t i = 0; i < facts.connectModes.size(); ++i) {
    const auto& rule = facts.connectModes[i];
    // A rule without a text is tried with a name that must not contain an earlier rule's text. The
    // added words on both sides show that the text may stand anywhere in the name.
    const std::string name = rule.productNameContains.empty() ? "KT508WX" : "Mouse " + rule.productNameContains + " X";
    SCOPED_TRACE(name);
    // If an earlier rule took the name, the checks below would compare against the wrong ids, so
    // the test stops here.
    ASSERT_EQ(&facts.connectModeRuleFor(name), &rule) << "rule " << i << " is not the one its names reach";
    // Without a product id in the rule the vendor alone decides, and the wired check below must
    // pass with this arbitrary number.
    const int product = rule.wiredProductId.value_or(0x5508);
    EXPECT_EQ(connectModeOf(rule.wiredVendorId, product, name), kConnectModeWired);
    // Flipping the lowest bit gives a different id for any value: 0x1234 becomes 0x1235 and 0x0001
    // becomes 0x0000.
    EXPECT_EQ(connectModeOf(rule.wiredVendorId ^ 1, product, name), kConnectModeReceiver);
    // Only a rule that names a product can be missed by the product id alone.
    if (rule.wiredProductId) { EXPECT_EQ(connectModeOf(rule.wiredVendorId, product ^ 1, name), kConnectModeReceiver); }
    EXPECT_TRUE(selectMouseInterfaces(rule.wiredVendorId, name, kConfigInterfaceOnly));
  }
}

TEST(ShippedDeviceFacts, SimulatedMouseIsListedAndConnectsAsItsModel) {
  asio::io_context io;
  for (auto [model, mode] :
       {std::pair{sim::SimModel::Wired, kConnectModeWired}, std::pair{sim::SimModel::Receiver, kConnectModeReceiver}}) {
    // The simulated mouse is a temporary that is gone after this line; the identity is kept as its
    // own value for the checks below.
    const auto info = sim::SimMouse(io, model).identity();
    SCOPED_TRACE(info.productName);
    // Uses the collections the simulated mouse itself reports, not the constant above, so its
    // descriptor is checked along with its ids.
    EXPECT_TRUE(selectMouseInterfaces(info.vendorId, info.productName, info.collections));
    EXPECT_EQ(connectModeOf(info.vendorId, info.productId, info.productName), mode);
  }
}

// Every field of the blank record fits its place in the settings frame: written and read
// back, the mouse gives the same record (the light mode has its own command).
TEST(ShippedDeviceFacts, BlankRecordSurvivesTheSettingsFrame) {
  testing::MouseFixture f;
  const auto& blank = deviceFacts().blankMouseSettings;
  // ASSERT, because a write that failed would leave the mouse's earlier settings to be read back
  // and compared.
  ASSERT_TRUE(f.run(f.device->setMouseConfigData(blank)));
  // Without this second write the record read back would hold the mouse's own light mode and not
  // the one in the blank record. The field is optional and must be set to be dereferenced.
  ASSERT_TRUE(f.run(f.device->setLightMode(static_cast<int>(*blank.light_mode))));
  const auto read = f.run(f.device->getMouseConfigInfo());
  ASSERT_TRUE(read);
  // Comparing as JSON covers every member at once, so a value cut short by its place in the frame
  // shows up here.
  EXPECT_EQ(Json(*read), Json(blank));
}

}  // namespace
}  // namespace kt::device
